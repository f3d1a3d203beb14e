/*
 * Makes and frees the device textures of sprites and backgrounds, and builds sprites and
 * backgrounds from image files or from images already in memory. Every path that takes in an image
 * runs it through Image_Treat, and sprite paths then set the origin and rebuild the default masks.
 * The create, add and assign paths make textures at once. The load paths leave textures to
 * Textures_CreateForResources. Each make function frees the object's previous textures first, and
 * delete and assign free them before the object goes or changes, because the ids belong to the
 * shared texture table.
 */
#include "graphics/Graphics_Resources.h"

#include "data/BM32_Effect.h"
#include "data/Resource_List.h"
#include "graphics/BM32_File.h"
#include "graphics/Graphics_D3D.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace quarrow {

// Textures live on a device that keeps every texture resident, so a new texture needs no
// preloading into video memory.

void Sprite_MakeTextures(CSprite& sprite) {
    // Freeing first lets this be called again on a sprite whose images changed without keeping the
    // old ids.
    Sprite_FreeTextures(sprite);
    sprite.textures.reserve(sprite.images.size());
    for (const TBitmap32& image : sprite.images)
        sprite.textures.push_back(Textures().CreateFromImage(image));
}

void Sprite_FreeTextures(CSprite& sprite) {
    // Clearing afterwards leaves no ids behind, so a later make or free finds nothing of the old
    // set.
    for (int32_t id : sprite.textures) Textures().Free(id);
    sprite.textures.clear();
}

void Background_MakeTexture(CBackground& background) {
    Background_FreeTexture(background);
    background.texture = Textures().CreateFromImage(background.image);
}

void Background_FreeTexture(CBackground& background) {
    Textures().Free(background.texture);
    // -1 marks "no texture", the same value a refused texture gets.
    background.texture = -1;
}

namespace {

// Slots of a resource list can be empty; Get gives null for them and they are skipped.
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

void Image_Treat(TBitmap32& image, bool removeback, bool smooth) {
    // ColorBleed runs last so that it sees the final transparent pixels left by the colour key and
    // the smoothing.
    if (removeback) MakeTransparent(image, 0);
    if (smooth) SmoothEdges(image);
    if (removeback) ColorBleed(image);
}

bool Sprite_LoadImage(CSprite& out, const std::string& hostPath, int32_t count, bool removeback,
                      bool smooth, int32_t xorigin, int32_t yorigin) {
    std::vector<TBitmap32> images;
    // A GIF's frames become the subimages as they are; `count` is ignored for them.
    if (LowerExtension(hostPath) == ".gif") {
        if (!LoadGifFrames(hostPath, images) || images.empty()) return false;
    } else {
        TBitmap32 strip;
        if (!LoadImageFile(hostPath, strip) || strip.Empty()) return false;
        // A count of 0 or below is taken as 1.
        const int32_t n = std::max(count, 1);
        // Integer division drops the remainder: a 100-pixel strip with count 3 gives 33-pixel
        // subimages, and the last column is lost. A 2-pixel strip with count 3 gives w = 0 and
        // fails below.
        const int32_t w = strip.width / n;
        if (w < 1) return false;
        images.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            TBitmap32 sub(w, strip.height);
            // Drawn at a negative offset, so the subimage's columns are the strip's from i * w.
            strip.DrawOnto(sub, -i * w, 0, false);
            images.push_back(std::move(sub));
        }
    }
    for (TBitmap32& image : images) Image_Treat(image, removeback, smooth);
    // Built in a local and moved into `out` only at the end, so `out` is untouched on every
    // failure.
    CSprite sprite;
    sprite.images = std::move(images);
    sprite.xOrigin = xorigin;
    sprite.yOrigin = yorigin;
    sprite.MakeMasks(RMaskOptions{});
    out = std::move(sprite);
    return true;
}

bool Background_LoadImage(CBackground& out, const std::string& hostPath, bool removeback,
                          bool smooth) {
    TBitmap32 image;
    if (!LoadImageFile(hostPath, image) || image.Empty()) return false;
    Image_Treat(image, removeback, smooth);
    CBackground background;
    background.image = std::move(image);
    out = std::move(background);
    return true;
}

void Image_Fit(TBitmap32& image, int32_t w, int32_t h) {
    // Resampling to the same size would still drop the colour of transparent pixels.
    if (image.width != w || image.height != h) image.Resample(w, h, 1);
}

// The image is taken by value, so the treatments change this copy and not the caller's.
int32_t Sprite_CreateFromImage(TBitmap32 image, bool removeback, bool smooth, int32_t xorigin,
                               int32_t yorigin) {
    Image_Treat(image, removeback, smooth);
    auto sprite = std::make_unique<CSprite>();
    sprite->images.push_back(std::move(image));
    sprite->xOrigin = xorigin;
    sprite->yOrigin = yorigin;
    sprite->MakeMasks(RMaskOptions{});
    // Unlike the load paths, the textures are made before the sprite enters the game's list.
    Sprite_MakeTextures(*sprite);
    return GameSprites().AddNew(std::move(sprite));
}

void Sprite_AddImage(CSprite& sprite, TBitmap32 image, bool removeback, bool smooth) {
    Image_Treat(image, removeback, smooth);
    // The first subimage sets the size; without one the image keeps its own.
    if (sprite.ImageCount() > 0) Image_Fit(image, sprite.Width(), sprite.Height());
    sprite.images.push_back(std::move(image));
    // The masks cover every subimage again. Sprite_MakeTextures remakes all of the textures, not
    // only the new one.
    sprite.MakeMasks(RMaskOptions{});
    Sprite_MakeTextures(sprite);
}

int32_t Background_CreateFromImage(TBitmap32 image, bool removeback, bool smooth) {
    Image_Treat(image, removeback, smooth);
    auto background = std::make_unique<CBackground>();
    background->image = std::move(image);
    Background_MakeTexture(*background);
    return GameBackgrounds().AddNew(std::move(background));
}

void Sprite_Assign(CSprite& target, const CSprite& source) {
    // Self-assignment returns early and keeps the existing textures.
    if (&target == &source) return;
    Sprite_FreeTextures(target);
    target = source;
    // The copied ids are the source's: the copy makes its own.
    target.textures.clear();
    Sprite_MakeTextures(target);
}

void Background_Assign(CBackground& target, const CBackground& source) {
    if (&target == &source) return;
    Background_FreeTexture(target);
    target = source;
    target.texture = -1;
    Background_MakeTexture(target);
}

void Sprite_Delete(int32_t index) {
    // The textures are freed while the sprite is still reachable. Delete runs even when the slot
    // was empty.
    if (CSprite* sprite = GameSprites().Get(index)) Sprite_FreeTextures(*sprite);
    GameSprites().Delete(index);
}

void Background_Delete(int32_t index) {
    if (CBackground* background = GameBackgrounds().Get(index)) Background_FreeTexture(*background);
    GameBackgrounds().Delete(index);
}

} // namespace quarrow
