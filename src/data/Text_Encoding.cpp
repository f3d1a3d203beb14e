/*
 * Converts between Windows-1252 bytes and UTF-8 text, and rewrites line ends. Bytes map to code
 * points one for one, and only 0x80..0x9F are looked up in kHighControls. The reverse search uses
 * the same table, so both directions agree. Utf8ToWindows1252 decodes each strict UTF-8 sequence
 * with DecodeUtf8 and stops at the first one that is malformed or has no byte.
 */
#include "data/Text_Encoding.h"

#include <array>

namespace quarrow {

namespace {

// 0x80..0x9F; every other byte is its own code point.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes the shortest UTF-8 form: one byte below 0x80, two below 0x800, three below 0x10000, and
// four otherwise. For example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at `i` (shortest form, no surrogates, at most
// U+10FFFF); false when there is none.
bool DecodeUtf8(std::string_view s, size_t i, char32_t& cp, size_t& length) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    // The caller must pass i < s.size(). The lead byte fixes the length and the smallest code
    // point that length may carry, and a continuation byte or a lead of F8 and up is rejected.
    // Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80. The
    // overlong C0 80 gives 0 and fails.
    uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        length = 1;
        return true;
    }
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    // Checks that the whole sequence fits before its tail is read.
    if (s.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
        uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

std::string ReplaceLineEnds(std::string_view text, std::string_view eol) {
    std::string out;
    // An extra sixteenth is reserved for the growth when a lone LF or CR becomes CR LF.
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += eol;
            // CR LF is one line end, while LF CR is two. With eol "\n", the text "a\r\n\rb"
            // becomes "a\n\nb".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

char32_t Windows1252ToCodePoint(uint8_t byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t(byte);
}

bool CodePointToWindows1252(char32_t cp, uint8_t& byte) {
    // ASCII and 0xA0..0xFF map to themselves. Any other code point is searched for among the 32
    // table entries.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = uint8_t(cp);
        return true;
    }
    for (size_t k = 0; k < kHighControls.size(); ++k) {
        if (kHighControls[k] == cp) {
            byte = uint8_t(0x80 + k);
            return true;
        }
    }
    return false;
}

bool Utf8ToWindows1252(std::string_view utf8, std::string& out, EncodingError* error) {
    out.clear();
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        size_t length = 0;
        if (!DecodeUtf8(utf8, i, cp, length)) {
            // On failure, out keeps the bytes converted so far. offset is where the failing
            // sequence starts, and codePoint stays 0 for malformed input.
            if (error) *error = EncodingError{i, 0, true};
            return false;
        }
        uint8_t b = 0;
        if (!CodePointToWindows1252(cp, b)) {
            if (error) *error = EncodingError{i, cp, false};
            return false;
        }
        out += char(b);
        i += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, Windows1252ToCodePoint(uint8_t(c)));
    return out;
}

std::string ToCrLf(std::string_view text) {
    return ReplaceLineEnds(text, "\r\n");
}

std::string NormalizeLineEnds(std::string_view text) {
    return ReplaceLineEnds(text, "\n");
}

std::string CodePointName(char32_t cp) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    // Digits are prepended from the lowest nibble and padded to four. 0xE9 gives "U+00E9" and
    // 0x1F600 gives "U+1F600". 0 gives "U+0000", since the loop never runs.
    for (char32_t v = cp; v != 0; v >>= 4) hex.insert(hex.begin(), digits[v & 0xF]);
    while (hex.size() < 4) hex.insert(hex.begin(), '0');
    return "U+" + hex;
}

} // namespace quarrow
