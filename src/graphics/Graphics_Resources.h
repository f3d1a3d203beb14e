// The textures of sprites and backgrounds: one per subimage, one per background, made from
// their images once the device exists. Whoever replaces an image frees its texture first and
// makes it again afterwards.
#pragma once

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"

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

} // namespace quarrow
