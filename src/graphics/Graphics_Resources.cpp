#include "graphics/Graphics_Resources.h"

#include "graphics/Graphics_D3D.h"
#include "data/Resource_List.h"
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

namespace {

template <class T, class F> void ForEachExisting(CResourceList<T>& list, F f) {
    for (int i = 0; i < list.Count(); ++i)
        if (T* item = list.Get(i)) f(*item);
}

} // namespace

void Textures_CreateForResources() {
    ForEachExisting(GameBackgrounds(), Background_MakeTexture);
    ForEachExisting(GameSprites(), Sprite_MakeTextures);
}

void Textures_FreeForResources() {
    ForEachExisting(GameBackgrounds(), Background_FreeTexture);
    ForEachExisting(GameSprites(), Sprite_FreeTextures);
}

} // namespace quarrow
