/*
 * Creates and frees the alpha-map textures of font sheets: for one font, for every font in a list,
 * and for the default font made on first use. Creating skips fonts whose texture id is 0 or above,
 * and freeing sets the id back to -1, so the two can alternate.
 */
#include "graphics/Graphics_Font.h"

#include "data/Resource_List.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_State.h"

#include <memory>
#include <span>

namespace quarrow {

void Font_CreateTexture(CFont& font) {
    if (font.spriteIndex >= 0 || font.texture >= 0) return;
    if (font.sheetWidth <= 0 || font.sheetHeight <= 0) return;
    const size_t n = size_t(font.sheetWidth) * size_t(font.sheetHeight);
    // A sheet shorter than width times height gets no texture; bytes beyond that are ignored.
    if (font.sheet.size() < n) return;
    font.texture = Textures().CreateFromAlphaMap(font.sheetWidth, font.sheetHeight,
                                                 std::span<const uint8_t>(font.sheet.data(), n));
}

void Font_FreeTexture(CFont& font) {
    if (font.texture >= 0) Textures().Free(font.texture);
    font.texture = -1;
}

CFont& DefaultFont() {
    std::unique_ptr<CFont>& slot = Graphics().defaultFont;
    if (!slot) {
        slot = std::make_unique<CFont>();
        Font_MakeSystem(*slot, "Arial", 12, false, false, 32, 127);
    }
    // Each use tries again while the font still has no texture.
    Font_CreateTexture(*slot);
    return *slot;
}

void Fonts_CreateTextures(CResourceList<CFont>& fonts) {
    // Empty slots in the list come back null and are skipped.
    for (int i = 0; i < fonts.Count(); ++i)
        if (CFont* f = fonts.Get(i)) Font_CreateTexture(*f);
    if (CFont* f = Graphics().defaultFont.get()) Font_CreateTexture(*f);
}

void Fonts_FreeTextures(CResourceList<CFont>& fonts) {
    for (int i = 0; i < fonts.Count(); ++i)
        if (CFont* f = fonts.Get(i)) Font_FreeTexture(*f);
    if (CFont* f = Graphics().defaultFont.get()) Font_FreeTexture(*f);
}

} // namespace quarrow
