// The textures of sprites and backgrounds: one per subimage, one per background, made from
// their images once the device exists. Whoever replaces an image frees its texture first and
// makes it again afterwards. Also the making of sprites and backgrounds from image files and
// from grabbed images (the screen, surfaces), so that every such path treats images alike.
#pragma once

#include "data/BM32_Bitmap.h"
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"

#include <cstdint>
#include <string>

namespace quarrow {

// A texture per subimage (-1 where the device refuses one); the previous ones are freed.
void Sprite_MakeTextures(CSprite& sprite);
void Sprite_FreeTextures(CSprite& sprite);
void Background_MakeTexture(CBackground& background);
void Background_FreeTexture(CBackground& background);

// Every existing background, then every existing sprite of the game gets its textures.
void Textures_CreateForResources();
// Frees them again (before the device goes, or the table is emptied).
void Textures_FreeForResources();

// The treatments of loaded and grabbed images, in order: with removeback the colour key of
// the bottom-left pixel (tolerance 0), with smooth the smoothed edges, with removeback the
// colour bleeding of the transparent pixels.
void Image_Treat(TBitmap32& image, bool removeback, bool smooth);

// The content of a sprite loaded from an image file (host path): a ".gif" gives its frames,
// any other image is cut into max(count, 1) equal subimages side by side. Each subimage is
// treated, the origin set and the default mask made; no textures. False (and `out` untouched)
// when the file cannot be read or is too narrow for the count.
bool Sprite_LoadImage(CSprite& out, const std::string& hostPath, int32_t count, bool removeback,
                      bool smooth, int32_t xorigin, int32_t yorigin);
// A background's image from an image file (a GIF gives its first frame), treated.
bool Background_LoadImage(CBackground& out, const std::string& hostPath, bool removeback,
                          bool smooth);

// The image resampled to w x h (one sample per pixel), untouched when it has that size.
void Image_Fit(TBitmap32& image, int32_t w, int32_t h);

// A new sprite (its index) whose one subimage is `image` after the treatments, with that
// origin, its textures and the default mask.
int32_t Sprite_CreateFromImage(TBitmap32 image, bool removeback, bool smooth, int32_t xorigin,
                               int32_t yorigin);
// Appends `image`, treated and resampled to the sprite's size, as a subimage; the masks are
// made again with the default mask and the textures follow.
void Sprite_AddImage(CSprite& sprite, TBitmap32 image, bool removeback, bool smooth);
// A new background (its index) holding `image` after the treatments, with its texture.
int32_t Background_CreateFromImage(TBitmap32 image, bool removeback, bool smooth);

// `target` becomes a copy of `source` (origin, box, masks, images) with textures of its own.
void Sprite_Assign(CSprite& target, const CSprite& source);
void Background_Assign(CBackground& target, const CBackground& source);
// Frees the textures, then empties the slot; nothing for a slot that is empty.
void Sprite_Delete(int32_t index);
void Background_Delete(int32_t index);

} // namespace quarrow
