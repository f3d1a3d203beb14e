#include "graphics/Graphics_Resources.h"

#include "graphics/Graphics_D3D.h"
#include "runner/Resource_List.h"
#include "world/Run_Global.h"

namespace quarrow {

// Textures live on a device that keeps every texture resident, so a new texture needs no
// preloading into video memory.

void Sprite_MakeTextures(CSprite& sprite) {
    Sprite_FreeTextures(sprite);
    sprite.textures.reserve(sprite.images.size());
    for (const TBitmap32& image : sprite.images)
        sprite.textures.push_back(Textures().CreateFromImage(image));
}

void Sprite_FreeTextures(CSprite& sprite) {
    for (int32_t id : sprite.textures) Textures().Free(id);
    sprite.textures.clear();
}

void Background_MakeTexture(CBackground& background) {
    Background_FreeTexture(background);
    background.texture = Textures().CreateFromImage(background.image);
}

void Background_FreeTexture(CBackground& background) {
    Textures().Free(background.texture);
    background.texture = -1;
}

void Textures_CreateForResources() {
    CResourceList<CBackground>& backgrounds = GameBackgrounds();
    for (int i = 0; i < backgrounds.Count(); ++i)
        if (CBackground* b = backgrounds.Get(i)) Background_MakeTexture(*b);
    CResourceList<CSprite>& sprites = GameSprites();
    for (int i = 0; i < sprites.Count(); ++i)
        if (CSprite* s = sprites.Get(i)) Sprite_MakeTextures(*s);
}

void Textures_FreeForResources() {
    CResourceList<CBackground>& backgrounds = GameBackgrounds();
    for (int i = 0; i < backgrounds.Count(); ++i)
        if (CBackground* b = backgrounds.Get(i)) Background_FreeTexture(*b);
    CResourceList<CSprite>& sprites = GameSprites();
    for (int i = 0; i < sprites.Count(); ++i)
        if (CSprite* s = sprites.Get(i)) Sprite_FreeTextures(*s);
}

} // namespace quarrow
