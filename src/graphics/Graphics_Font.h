// The textures of font sheets, and the default font.
#pragma once

#include "data/Font_Sheet.h"

namespace quarrow {

template <class T> class CResourceList;

// The sheet's texture (white with the sheet as alpha), made when the font has a sheet and no
// texture yet and the device exists; sprite fonts draw their sprite's textures instead.
void Font_CreateTexture(CFont& font);
void Font_FreeTexture(CFont& font);

// At start, once the device exists: every font of the game without a texture gets one, and so
// does the default font when it was made before. Freeing frees them all, the default font's
// too (it makes a new one at its next use).
void Fonts_CreateTextures(CResourceList<CFont>& fonts);
void Fonts_FreeTextures(CResourceList<CFont>& fonts);

// "Arial" 12, characters 32 to 127, made on first use and kept for the whole run; its texture
// is made as soon as the device exists.
CFont& DefaultFont();

} // namespace quarrow
