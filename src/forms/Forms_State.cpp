/*
 * Keeps the current CForms in a global pointer that each new object saves and replaces, and caches
 * the fonts that dialogs draw with. The destructor frees the font textures and puts the previous
 * object back, so nested objects must end in reverse order.
 */
#include "forms/Forms_State.h"

#include "data/Font_Sheet.h"
#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_State.h"

namespace quarrow {

namespace {
// Null until a CForms exists; Forms() dereferences it without a check.
CForms* g_current = nullptr;
} // namespace

CForms::CForms() : previous_(g_current) {
    g_current = this;
}

CForms::~CForms() {
    FreeTextures();
    g_current = previous_;
}

CFont& CForms::Font(const RFormFont& font) {
    for (auto& [key, made] : fonts_)
        if (key == font) {
            Font_CreateTexture(*made);
            return *made;
        }
    // Scripts may ask for many fonts over a run; only the latest few are kept.
    constexpr size_t kKept = 16;
    if (fonts_.size() >= kKept) {
        // The oldest font goes first: with 16 kept, the 17th new font frees entry 0.
        Font_FreeTexture(*fonts_.front().second);
        fonts_.erase(fonts_.begin());
    }
    auto made = std::make_unique<CFont>();
    // Style 3 sets both flags: 1 is bold and 2 is italic.
    const bool bold = font.style == 1 || font.style == 3;
    const bool italic = font.style == 2 || font.style == 3;
    Font_MakeSystem(*made, font.name, font.size, bold, italic, 32, 255);
    Font_CreateTexture(*made);
    fonts_.emplace_back(font, std::move(made));
    return *fonts_.back().second;
}

void CForms::FreeTextures() {
    // Without a display the textures went with it.
    if (!CurrentGraphics()) {
        // Only the handles are cleared, so nothing later frees textures of a device that is gone.
        for (auto& [key, made] : fonts_) made->texture = -1;
        return;
    }
    for (auto& [key, made] : fonts_) Font_FreeTexture(*made);
}

CForms& Forms() {
    return *g_current;
}

CForms* CurrentForms() {
    return g_current;
}

} // namespace quarrow
