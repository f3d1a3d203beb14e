/*
 * Reads and writes a font record in one fixed field order. All 256 glyphs are always included,
 * followed by the sheet size and the sheet block.
 */
#include "data/Font_Class.h"

namespace quarrow {

bool CFont::Read(CStream& s) {
    *this = CFont();
    // Because of the reset just above, even a wrong version leaves the glyphs zero and spriteIndex
    // and texture at -1.
    if (s.ReadInteger() != kVersion) return false;
    name = s.ReadString();
    size = s.ReadInteger();
    bold = s.ReadBoolean();
    italic = s.ReadBoolean();
    first = s.ReadInteger();
    last = s.ReadInteger();
    for (RGlyph& g : glyphs) {
        g.x = s.ReadInteger();
        g.y = s.ReadInteger();
        g.width = s.ReadInteger();
        g.height = s.ReadInteger();
        g.advance = s.ReadInteger();
        g.offset = s.ReadInteger();
    }
    sheetWidth = s.ReadInteger();
    sheetHeight = s.ReadInteger();
    // Checked before the product so that two negative sizes cannot multiply to a positive one.
    if (sheetWidth < 0 || sheetHeight < 0) return false;
    sheet = std::move(s.ReadStream().Bytes());
    // The product is taken in 64 bits, since 65536 by 65536 would overflow a 32-bit integer.
    return int64_t(sheetWidth) * int64_t(sheetHeight) <= int64_t(sheet.size());
}

void CFont::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(name);
    s.WriteInteger(size);
    s.WriteBoolean(bold);
    s.WriteBoolean(italic);
    s.WriteInteger(first);
    s.WriteInteger(last);
    for (const RGlyph& g : glyphs) {
        s.WriteInteger(g.x);
        s.WriteInteger(g.y);
        s.WriteInteger(g.width);
        s.WriteInteger(g.height);
        s.WriteInteger(g.advance);
        s.WriteInteger(g.offset);
    }
    s.WriteInteger(sheetWidth);
    s.WriteInteger(sheetHeight);
    s.WriteStream(CStream(sheet));
}

} // namespace quarrow
