// The script functions that make, change, save and delete sprites and backgrounds, and the
// actions that replace them from files.
#include "runner/Function_Resource.h"

#include "data/BM32_Color.h"
#include "data/BM32_Effect.h"
#include "data/Background_Class.h"
#include "data/Game_Path.h"
#include "data/Resource_List.h"
#include "data/Sprite_Class.h"
#include "graphics/BM32_File.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_Surface.h"
#include "platform/Image_Decoded.h"
#include "platform/Platform_File.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

namespace {

// The host path of a file name argument to read; empty when it names nothing.
std::string ReadPath(const RValue& v) {
    if (!v.IsString()) return {};
    // A name that is not a string, or that GameHostPath cannot map for reading, becomes the empty
    // string; callers such as sprite_add_sprite treat an empty path as a failed load.
    return GameHostPath(v.Str(), platform::EPathUse::Reading).value_or(std::string());
}

// The boxes of the current room's instances drawn or masked by the sprite follow its change,
// so that collisions see the sprite as it now is.
void SpriteChanged(int32_t sprite) {
    CRunRoom* room = World().room;
    // Without a current room there are no instances whose boxes could be stale.
    if (!room) return;
    for (int i = 0; i < room->ActiveCount(); ++i) {
        CInstance* inst = room->ActiveAt(i);
        // An instance is refreshed when the sprite is its drawn sprite or its collision mask,
        // because both feed its bounding box.
        if (inst->sprite_index == sprite || inst->mask_index == sprite) inst->ComputeBoundingBox();
    }
}

// ---- loading into existing resources ----

// The old sprite stays whole when the image cannot be read.
bool ReplaceFromImage(int32_t index, const std::string& path, int32_t count, bool removeback,
                      bool smooth, int32_t xorigin, int32_t yorigin) {
    // Loading into a separate sprite first means a failed read returns before anything in the
    // stored sprite is touched.
    CSprite loaded;
    if (!Sprite_LoadImage(loaded, path, count, removeback, smooth, xorigin, yorigin)) return false;
    // The index is dereferenced unchecked; F_sprite_replace and F_action_replace_sprite check that
    // the sprite exists before calling.
    CSprite& sprite = *GameSprites().Get(index);
    // The old textures are released before the move overwrites the sprite, and new ones are made
    // from the loaded images afterwards.
    Sprite_FreeTextures(sprite);
    sprite = std::move(loaded);
    Sprite_MakeTextures(sprite);
    SpriteChanged(index);
    return true;
}

// As reading a sprite file does, a file that cannot be read leaves the sprite without images.
bool ReplaceFromSpriteFile(int32_t index, const std::string& path) {
    CSprite& sprite = *GameSprites().Get(index);
    // Unlike ReplaceFromImage, the file is read straight into the stored sprite, so it is already
    // changed when the read fails.
    Sprite_FreeTextures(sprite);
    const bool ok = !path.empty() && sprite.LoadFromFile(path);
    // Textures are rebuilt whether or not the read succeeded, so they match whatever the sprite
    // now holds.
    Sprite_MakeTextures(sprite);
    SpriteChanged(index);
    return ok;
}

bool ReplaceBackgroundFromImage(CBackground& background, const std::string& path, bool removeback,
                                bool smooth) {
    CBackground loaded;
    // The same load-then-swap order as ReplaceFromImage, so an unreadable image leaves the
    // background whole.
    if (!Background_LoadImage(loaded, path, removeback, smooth)) return false;
    Background_FreeTexture(background);
    background = std::move(loaded);
    Background_MakeTexture(background);
    return true;
}

bool ReplaceBackgroundFromFile(CBackground& background, const std::string& path) {
    Background_FreeTexture(background);
    // An empty path skips LoadFromFile and counts as a failure, but the texture has already been
    // freed and is rebuilt anyway.
    const bool ok = !path.empty() && background.LoadFromFile(path);
    Background_MakeTexture(background);
    return ok;
}

// ---- saving ----

// Writes the image to the file name argument; the two messages name the resource kind.
void SaveImage(const CSprite* sprite, const CBackground* background, const TBitmap32* image,
               const RValue& name, bool strip, const char* kind) {
    // Both pointers are null only when the index named no resource.
    if (!sprite && !background) {
        ReportRuntimeError(std::string("Trying to save non-existing ") + kind + " bitmap.", false);
        return;
    }
    if (!name.IsString() || name.Str().empty()) {
        ReportRuntimeError(
            std::string("Trying to save ") + kind + " bitmap to empty image file name.", false);
        return;
    }
    // A name that GameHostPath cannot map is dropped without a message.
    const std::optional<std::string> path = GameHostPath(name.Str());
    if (!path) return;
    if (!strip) {
        // A null image here means a sprite subimage index was out of range, and nothing is
        // written.
        if (image) SaveImageFile(*image, *path);
        return;
    }
    // Only the strip call passes a sprite, with no background, so the sprite is non-null once the
    // first check has passed.
    const int32_t count = sprite->ImageCount();
    if (count == 0) return;
    const int32_t w = sprite->Width(), h = sprite->Height();
    // The product is taken in 64 bits so that a large strip cannot overflow; for example, 50
    // subimages of 1000 x 1000 give 50,000,000 pixels to compare against the limit.
    if (int64_t(w) * count * h > platform::kMaxDecodedPixels) return;
    TBitmap32 all(w * count, h);
    // Subimage i lands at x = i * w, so three 32-pixel-wide images sit at 0, 32 and 64 in a
    // 96-pixel strip.
    for (int32_t i = 0; i < count; ++i) sprite->images[size_t(i)].DrawOnto(all, i * w, 0, false);
    SaveImageFile(all, *path, true);
}

// ---- sprites ----

void F_sprite_set_offset(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CSprite* sprite = GameSprites().Get(index);
    if (!sprite) return;
    sprite->xOrigin = ArgInt(a, 1);
    sprite->yOrigin = ArgInt(a, 2);
    // The origin shifts where the box lies, so instances using the sprite recompute it.
    SpriteChanged(index);
}

void F_sprite_set_alpha_from_sprite(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CSprite* sprite = GameSprites().Get(ArgInt(a, 0));
    const CSprite* from = GameSprites().Get(ArgInt(a, 1));
    // A missing sprite, a missing source or a source with no images returns without a message.
    if (!sprite || !from || from->images.empty()) return;
    // A copy, since the sprite may be its own source.
    const std::vector<TBitmap32> alphas = from->images;
    // Source subimages are reused in turn; a sprite with 5 subimages and a source with 2 takes
    // alpha from source images 0, 1, 0, 1, 0.
    for (size_t i = 0; i < sprite->images.size(); ++i)
        AlphaFromImage(sprite->images[i], alphas[i % alphas.size()]);
    // Only the textures are remade; the collision masks are not rebuilt here.
    Sprite_MakeTextures(*sprite);
}

void F_sprite_create_from_screen(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<TBitmap32> image =
        Display_GrabImage(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3));
    // Display_GrabImage gives no image, for example for a rectangle outside the screen, and the
    // script receives -1.
    if (!image) {
        r.SetReal(-1);
        return;
    }
    r.SetReal(Sprite_CreateFromImage(std::move(*image), ArgFlag(a, 4), ArgFlag(a, 5), ArgInt(a, 6),
                                     ArgInt(a, 7)));
}

void F_sprite_add_from_screen(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CSprite* sprite = GameSprites().Get(index);
    if (!sprite) {
        ReportRuntimeError("Trying to add to non-existing sprite.", false);
        return;
    }
    std::optional<TBitmap32> image =
        Display_GrabImage(ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4));
    // When nothing could be grabbed, the call returns without a message and the sprite keeps its
    // images.
    if (!image) return;
    Sprite_AddImage(*sprite, std::move(*image), ArgFlag(a, 5), ArgFlag(a, 6));
    SpriteChanged(index);
}

// The surface variants take the rectangle from a surface instead of the screen; a surface
// that does not exist gives no image, as a rectangle outside the screen does.
void F_sprite_create_from_surface(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<TBitmap32> image =
        Surface_GrabImage(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4));
    if (!image) {
        r.SetReal(-1);
        return;
    }
    r.SetReal(Sprite_CreateFromImage(std::move(*image), ArgFlag(a, 5), ArgFlag(a, 6), ArgInt(a, 7),
                                     ArgInt(a, 8)));
}

void F_sprite_add_from_surface(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CSprite* sprite = GameSprites().Get(index);
    if (!sprite) {
        ReportRuntimeError("Trying to add to non-existing sprite.", false);
        return;
    }
    std::optional<TBitmap32> image =
        Surface_GrabImage(ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4), ArgInt(a, 5));
    if (!image) return;
    Sprite_AddImage(*sprite, std::move(*image), ArgFlag(a, 6), ArgFlag(a, 7));
    SpriteChanged(index);
}

void F_sprite_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    auto sprite = std::make_unique<CSprite>();
    if (!Sprite_LoadImage(*sprite, ReadPath(a[0]), ArgInt(a, 1), ArgFlag(a, 2), ArgFlag(a, 3),
                          ArgInt(a, 4), ArgInt(a, 5))) {
        r.SetReal(-1);
        return;
    }
    Sprite_MakeTextures(*sprite);
    // The index that AddNew returns is the script's result; textures are made before the sprite is
    // registered.
    r.SetReal(GameSprites().AddNew(std::move(sprite)));
}

void F_sprite_add_sprite(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const std::string path = ReadPath(a[0]);
    auto sprite = std::make_unique<CSprite>();
    // An empty path short-circuits before LoadFromFile, so an unmappable name also gives -1.
    if (path.empty() || !sprite->LoadFromFile(path)) {
        r.SetReal(-1);
        return;
    }
    Sprite_MakeTextures(*sprite);
    r.SetReal(GameSprites().AddNew(std::move(sprite)));
}

void F_sprite_replace(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    // The existence check is required because ReplaceFromImage dereferences the slot unchecked.
    if (!GameSprites().Exists(index)) {
        ReportRuntimeError("Trying to replace non-existing sprite.", false);
        return;
    }
    // The success flag is ignored, so an unreadable image reaches the script as no error and
    // leaves the sprite as it was.
    ReplaceFromImage(index, ReadPath(a[1]), ArgInt(a, 2), ArgFlag(a, 3), ArgFlag(a, 4),
                     ArgInt(a, 5), ArgInt(a, 6));
}

void F_sprite_replace_sprite(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    if (!GameSprites().Exists(index)) {
        ReportRuntimeError("Trying to replace non-existing sprite.", false);
        return;
    }
    ReplaceFromSpriteFile(index, ReadPath(a[1]));
}

void F_sprite_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    if (!GameSprites().Exists(index)) {
        ReportRuntimeError("Trying to delete non-existing sprite.", false);
        return;
    }
    // Boxes are refreshed after the deletion so that instances still naming this index stop using
    // the old sprite's size.
    Sprite_Delete(index);
    SpriteChanged(index);
}

void F_sprite_duplicate(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CSprite* source = GameSprites().Get(ArgInt(a, 0));
    // On error the result keeps whatever value it had.
    if (!source) {
        ReportRuntimeError("Trying to duplicate non-existing sprite.", false);
        return;
    }
    auto copy = std::make_unique<CSprite>();
    Sprite_Assign(*copy, *source);
    r.SetReal(GameSprites().AddNew(std::move(copy)));
}

void F_sprite_assign(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    const CSprite* source = GameSprites().Get(ArgInt(a, 1));
    // The target index must lie within Count, but its slot may be empty; a deleted sprite can
    // therefore be recreated by assignment.
    if (!source || index < 0 || index >= GameSprites().Count()) {
        ReportRuntimeError("Error assigning a sprite.", false);
        return;
    }
    // An empty slot gets a fresh sprite first, because Sprite_Assign needs an existing target.
    if (!GameSprites().Exists(index)) GameSprites().Fill(index, std::make_unique<CSprite>());
    Sprite_Assign(*GameSprites().Get(index), *source);
    SpriteChanged(index);
}

void F_sprite_merge(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CSprite* sprite = GameSprites().Get(index);
    if (!sprite) {
        ReportRuntimeError("Trying to merge to non-existing sprite.", false);
        return;
    }
    const CSprite* from = GameSprites().Get(ArgInt(a, 1));
    if (!from) {
        ReportRuntimeError("Trying to merge from non-existing sprite.", false);
        return;
    }
    // Copies first: merging a sprite with itself doubles it.
    std::vector<TBitmap32> added = from->images;
    for (TBitmap32& image : added) {
        // Without subimages the first one added sets the size.
        if (sprite->ImageCount() > 0) Image_Fit(image, sprite->Width(), sprite->Height());
        sprite->images.push_back(std::move(image));
    }
    // The masks are rebuilt with default-constructed options, because the subimage count has
    // changed.
    sprite->MakeMasks(RMaskOptions{});
    Sprite_MakeTextures(*sprite);
    SpriteChanged(index);
}

void F_sprite_save(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const CSprite* sprite = GameSprites().Get(ArgInt(a, 0));
    const int32_t sub = ArgInt(a, 1);
    const TBitmap32* image =
        sprite && sub >= 0 && sub < sprite->ImageCount() ? &sprite->images[size_t(sub)] : nullptr;
    SaveImage(sprite, nullptr, image, a[2], false, "sprite");
}

void F_sprite_save_strip(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SaveImage(GameSprites().Get(ArgInt(a, 0)), nullptr, nullptr, a[1], true, "sprite");
}

void F_sprite_collision_mask(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CSprite* sprite = GameSprites().Get(index);
    if (!sprite) {
        ReportRuntimeError("Trying to set collision mode for non-existing sprite.", false);
        return;
    }
    RMaskOptions options;
    options.separate = ArgFlag(a, 1);
    // Arguments 1 to 8 fill the mask options in order: separate masks, box kind, the manual box as
    // four values, shape, then tolerance.
    options.boxKind = ArgInt(a, 2);
    options.manualBox = RBox{ArgInt(a, 3), ArgInt(a, 4), ArgInt(a, 5), ArgInt(a, 6)};
    options.shape = ArgInt(a, 7);
    options.tolerance = ArgInt(a, 8);
    sprite->MakeMasks(options);
    SpriteChanged(index);
}

// ---- backgrounds ----

void F_background_set_alpha_from_background(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CBackground* back = GameBackgrounds().Get(ArgInt(a, 0));
    const CBackground* from = GameBackgrounds().Get(ArgInt(a, 1));
    if (!back || !from) return;
    // A copy is taken because the target may be its own source.
    const TBitmap32 alpha = from->image;
    AlphaFromImage(back->image, alpha);
    Background_MakeTexture(*back);
}

void F_background_create_from_screen(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<TBitmap32> image =
        Display_GrabImage(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3));
    if (!image) {
        r.SetReal(-1);
        return;
    }
    r.SetReal(Background_CreateFromImage(std::move(*image), ArgFlag(a, 4), ArgFlag(a, 5)));
}

void F_background_create_from_surface(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<TBitmap32> image =
        Surface_GrabImage(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4));
    if (!image) {
        r.SetReal(-1);
        return;
    }
    r.SetReal(Background_CreateFromImage(std::move(*image), ArgFlag(a, 5), ArgFlag(a, 6)));
}

// A w x h image for a new background; none when it would be larger than any image we load.
std::optional<TBitmap32> NewImage(const RValue* a) {
    const int32_t w = ArgInt(a, 0), h = ArgInt(a, 1);
    // The limit is checked only when both sides are positive; the 64-bit product keeps sizes such
    // as 50000 x 50000 from overflowing.
    if (w > 0 && h > 0 && int64_t(w) * h > platform::kMaxDecodedPixels) return std::nullopt;
    return TBitmap32(w, h);
}

uint32_t PixelWord(int32_t color) {
    const RRgb c = GameColorChannels(uint32_t(color));
    // The channels are packed as alpha, red, green and blue with full alpha; red 255, green 128
    // and blue 0 give 0xFFFF8000.
    return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
}

void F_background_create_color(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<TBitmap32> image = NewImage(a);
    if (!image) {
        r.SetReal(-1);
        return;
    }
    image->Fill(PixelWord(ArgColour(a, 2)), 0);
    r.SetReal(Background_CreateFromImage(std::move(*image), false, false));
}

// The colour at fraction t of the way from c1 to c2.
uint32_t Between(int32_t c1, int32_t c2, double t) {
    return PixelWord(MergeColor(uint32_t(c1), uint32_t(c2), t));
}

double Fraction(double part, double whole) {
    // A zero or negative whole gives 0 instead of a division; Fraction(5, 10) is 0.5.
    return whole > 0 ? part / whole : 0;
}

// Kinds 0 to 5 as described for gradients; further kinds: 6 diagonal from the top-left corner,
// 7 diagonal from the bottom-left corner, 8 circular from the centre, 9 diamond from the
// centre, 10 and 11 the two diagonals doubled (col2 on the diagonal, col1 at both corners).
// Other kinds fill with col1.
void Gradient(TBitmap32& image, int32_t c1, int32_t c2, int32_t kind) {
    const int32_t w = image.width, h = image.height;
    // The bounds check is needed because kinds 4 and 5 mirror column or row 0 onto index w or h,
    // one past the edge, and those writes must be dropped.
    auto set = [&](int32_t x, int32_t y, uint32_t word) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            image.pixels[size_t(y) * size_t(w) + size_t(x)] = word;
    };
    // n is the number of nested rings, half the shorter side; 100 x 60 gives 30.
    const int32_t n = std::min(w, h) / 2;
    switch (kind) {
    case 0:
        for (int32_t x = 0; x < w; ++x) {
            // Column x gets x / w, so the last column never fully reaches col2; with w = 4 the
            // fractions are 0, 0.25, 0.5 and 0.75.
            const uint32_t word = Between(c1, c2, Fraction(x, w));
            for (int32_t y = 0; y < h; ++y) set(x, y, word);
        }
        return;
    case 1:
        for (int32_t y = 0; y < h; ++y)
            image.FillRect(0, y, w, 1, Between(c1, c2, Fraction(y, h)), 0);
        return;
    case 2:
        // The last of the nested rectangles (i, i) .. (w - i, h - i) covering a pixel paints it.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // i is the pixel's distance to the nearest edge, capped at n; in 100 x 60, pixel
                // (10, 40) gives min(10, 40, 89, 19, 30) = 10, so its fraction is 10 / 30.
                const int32_t i = std::min({x, y, w - 1 - x, h - 1 - y, n});
                set(x, y, Between(c1, c2, Fraction(i, n)));
            }
        return;
    case 3: {
        // Likewise with the ellipses inscribed in those rectangles; the corners outside the
        // first one keep col1.
        image.Fill(Between(c1, c2, 0), 0);
        const double cx = w / 2.0, cy = h / 2.0;
        auto inside = [&](int32_t i, int32_t x, int32_t y) {
            // Ellipse i is inscribed in the rectangle inset by i on every side, so both radii
            // shrink by i.
            const double rx = (w - 2.0 * i) / 2, ry = (h - 2.0 * i) / 2;
            if (rx <= 0 || ry <= 0) return false;
            // Pixels are tested at their centres, hence the 0.5.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            return dx * dx + dy * dy <= 1;
        };
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Pixels outside the outermost ellipse keep the col1 fill.
                if (!inside(0, x, y)) continue;
                int32_t lo = 0,
                        hi = n; // the ellipses are nested: the last inside is found by halving
                while (lo < hi) {
                    // The midpoint rounds up so that lo = mid always advances; the search ends on
                    // the largest i from 0 to n whose ellipse contains the pixel.
                    const int32_t mid = lo + (hi - lo + 1) / 2;
                    if (inside(mid, x, y))
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                set(x, y, Between(c1, c2, Fraction(lo, n)));
            }
        return;
    }
    case 4:
        // Both halves are painted from the outer edge inward and meet at the centre at col2; with
        // w = 10, columns 0 to 5 get x / 5, and column 10, the mirror of column 0, is discarded by
        // set.
        for (int32_t x = 0; x <= w / 2; ++x) {
            const uint32_t word = Between(c1, c2, Fraction(x, w / 2));
            for (int32_t y = 0; y < h; ++y) {
                set(x, y, word);
                set(w - x, y, word);
            }
        }
        return;
    case 5:
        // The same mirrored scheme as kind 4, applied along the rows.
        for (int32_t y = 0; y <= h / 2; ++y) {
            const uint32_t word = Between(c1, c2, Fraction(y, h / 2));
            for (int32_t x = 0; x < w; ++x) {
                set(x, y, word);
                set(x, h - y, word);
            }
        }
        return;
    default:
        break;
    }
    if (kind < 6 || kind > 11) {
        // Kinds below 0 or above 11 reach this point and become a flat col1 fill.
        image.Fill(Between(c1, c2, 0), 0);
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double fx = Fraction(x, w), fy = Fraction(y, h);
            double t = 0;
            switch (kind) {
            case 6:
                t = (fx + fy) / 2;
                break;
            case 7:
                t = (fx + 1 - fy) / 2;
                break;
            case 8:
                // Dividing by sqrt(0.5), the distance from the centre to a corner in fraction
                // units, makes the corners reach 1.
                t = std::min(1.0, std::hypot(fx - 0.5, fy - 0.5) / std::sqrt(0.5));
                break;
            case 9:
                // t is 0 at the centre, 0.5 at the middle of each edge and 1 at the corners.
                t = std::min(1.0, std::fabs(fx - 0.5) + std::fabs(fy - 0.5));
                break;
            case 10:
                // t is 1 along the line from the top-right corner to the bottom-left corner and
                // falls to 0 toward the top-left corner.
                t = 1 - std::fabs(fx + fy - 1);
                break;
            default:
                // Only kind 11 reaches this branch; t is 1 on the main diagonal, where fx equals
                // fy, and 0 at the top-right and bottom-left corners.
                t = 1 - std::fabs(fx - fy);
                break;
            }
            set(x, y, Between(c1, c2, t));
        }
}

void F_background_create_gradient(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<TBitmap32> image = NewImage(a);
    if (!image) {
        r.SetReal(-1);
        return;
    }
    Gradient(*image, ArgColour(a, 2), ArgColour(a, 3), ArgInt(a, 4));
    r.SetReal(Background_CreateFromImage(std::move(*image), false, false));
}

void F_background_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    auto back = std::make_unique<CBackground>();
    if (!Background_LoadImage(*back, ReadPath(a[0]), ArgFlag(a, 1), ArgFlag(a, 2))) {
        r.SetReal(-1);
        return;
    }
    Background_MakeTexture(*back);
    r.SetReal(GameBackgrounds().AddNew(std::move(back)));
}

void F_background_add_background(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const std::string path = ReadPath(a[0]);
    auto back = std::make_unique<CBackground>();
    if (path.empty() || !back->LoadFromFile(path)) {
        r.SetReal(-1);
        return;
    }
    Background_MakeTexture(*back);
    r.SetReal(GameBackgrounds().AddNew(std::move(back)));
}

CBackground* BackgroundToReplace(const RValue* a) {
    CBackground* back = GameBackgrounds().Get(ArgInt(a, 0));
    // It returns null after the message, so callers need only test the pointer.
    if (!back) ReportRuntimeError("Trying to replace non-existing background.", false);
    return back;
}

void F_background_replace(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CBackground* back = BackgroundToReplace(a))
        ReplaceBackgroundFromImage(*back, ReadPath(a[1]), ArgFlag(a, 2), ArgFlag(a, 3));
}

void F_background_replace_background(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CBackground* back = BackgroundToReplace(a))
        ReplaceBackgroundFromFile(*back, ReadPath(a[1]));
}

void F_background_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    if (!GameBackgrounds().Exists(index)) {
        ReportRuntimeError("Trying to delete non-existing background.", false);
        return;
    }
    // Unlike sprite_delete, no instance boxes are refreshed here.
    Background_Delete(index);
}

void F_background_duplicate(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CBackground* source = GameBackgrounds().Get(ArgInt(a, 0));
    if (!source) {
        ReportRuntimeError("Trying to duplicate non-existing background.", false);
        return;
    }
    auto copy = std::make_unique<CBackground>();
    Background_Assign(*copy, *source);
    r.SetReal(GameBackgrounds().AddNew(std::move(copy)));
}

void F_background_assign(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    const CBackground* source = GameBackgrounds().Get(ArgInt(a, 1));
    if (!source || index < 0 || index >= GameBackgrounds().Count()) {
        ReportRuntimeError("Error assigning a background.", false);
        return;
    }
    if (!GameBackgrounds().Exists(index))
        GameBackgrounds().Fill(index, std::make_unique<CBackground>());
    Background_Assign(*GameBackgrounds().Get(index), *source);
}

void F_background_save(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const CBackground* back = GameBackgrounds().Get(ArgInt(a, 0));
    SaveImage(nullptr, back, back ? &back->image : nullptr, a[1], false, "background");
}

// ---- the replace actions ----

// The file of a replace action, or nothing after the message.
std::optional<std::string> ActionFile(bool exists, const RValue& name) {
    if (!exists) {
        ReportRuntimeError("Trying to replace non-existing resource.", false);
        return std::nullopt;
    }
    std::string path = ReadPath(name);
    // Checking that the file exists first lets the action report a missing file instead of failing
    // silently.
    if (path.empty() || !platform::FileExists(path)) {
        ReportRuntimeError("File does not exist.", false);
        return std::nullopt;
    }
    return path;
}

// An image replacing a sprite keeps its origin and loses the colour of its bottom-left pixel,
// as sprites made in the editor do by default.
void F_action_replace_sprite(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    const std::optional<std::string> path = ActionFile(GameSprites().Exists(index), a[1]);
    if (!path) return;
    // Files with the .quarrowspr extension load as whole sprite files; any other extension is read
    // as an image.
    if (LowerExtension(*path) == ".quarrowspr") {
        ReplaceFromSpriteFile(index, *path);
        return;
    }
    // The current origin is read before the replacement and passed in, so the new images keep it.
    const CSprite& sprite = *GameSprites().Get(index);
    ReplaceFromImage(index, *path, ArgInt(a, 2), true, false, sprite.xOrigin, sprite.yOrigin);
}

void F_action_replace_background(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CBackground* back = GameBackgrounds().Get(ArgInt(a, 0));
    const std::optional<std::string> path = ActionFile(back != nullptr, a[1]);
    if (!path) return;
    // Background images replaced by the action keep every colour and are not smoothed.
    if (LowerExtension(*path) == ".quarrowbck")
        ReplaceBackgroundFromFile(*back, *path);
    else
        ReplaceBackgroundFromImage(*back, *path, false, false);
}

// Each script name is paired with its handler, and the entries are kept in name order.
constexpr RFunctionImpl kFunctions[] = {
    {"background_add", F_background_add},
    {"background_add_background", F_background_add_background},
    {"background_assign", F_background_assign},
    {"background_create_color", F_background_create_color},
    {"background_create_from_screen", F_background_create_from_screen},
    {"background_create_from_surface", F_background_create_from_surface},
    {"background_create_gradient", F_background_create_gradient},
    {"background_delete", F_background_delete},
    {"background_duplicate", F_background_duplicate},
    {"background_replace", F_background_replace},
    {"background_replace_background", F_background_replace_background},
    {"background_save", F_background_save},
    {"background_set_alpha_from_background", F_background_set_alpha_from_background},
    {"sprite_add", F_sprite_add},
    {"sprite_add_from_screen", F_sprite_add_from_screen},
    {"sprite_add_from_surface", F_sprite_add_from_surface},
    {"sprite_add_sprite", F_sprite_add_sprite},
    {"sprite_assign", F_sprite_assign},
    {"sprite_collision_mask", F_sprite_collision_mask},
    {"sprite_create_from_screen", F_sprite_create_from_screen},
    {"sprite_create_from_surface", F_sprite_create_from_surface},
    {"sprite_delete", F_sprite_delete},
    {"sprite_duplicate", F_sprite_duplicate},
    {"sprite_merge", F_sprite_merge},
    {"sprite_replace", F_sprite_replace},
    {"sprite_replace_sprite", F_sprite_replace_sprite},
    {"sprite_save", F_sprite_save},
    {"sprite_save_strip", F_sprite_save_strip},
    {"sprite_set_alpha_from_sprite", F_sprite_set_alpha_from_sprite},
    {"sprite_set_offset", F_sprite_set_offset},
};

// The replace actions form their own table, so the action family can register them apart from the
// functions.
constexpr RFunctionImpl kActions[] = {
    {"action_replace_background", F_action_replace_background},
    {"action_replace_sprite", F_action_replace_sprite},
};

} // namespace

std::span<const RFunctionImpl> ImageResourceFunctions() {
    return kFunctions;
}

std::span<const RFunctionImpl> ImageResourceActionFunctions() {
    return kActions;
}

} // namespace quarrow
