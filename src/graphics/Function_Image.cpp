// Colours, the textures of sprites and backgrounds, and saving the screen.
#include "data/BM32_Color.h"
#include "data/Background_Class.h"
#include "data/Game_Path.h"
#include "data/Resource_List.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Capture.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "world/Instance_Class.h"
#include "world/Run_Global.h"

#include <cmath>

namespace quarrow {

namespace {

int64_t Long(const RValue* a, int i) {
    return RoundToInt64(a[i].Real());
}

// A game colour argument as its 32-bit word (the low bytes of the rounded value).
uint32_t Color(const RValue* a, int i) {
    return uint32_t(uint64_t(Long(a, i)));
}

// ---- colours ----

void F_make_color_rgb(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // Not clamped: each argument counts with its weight, whatever its size.
    r.SetReal(double(Long(a, 0)) + 256.0 * double(Long(a, 1)) + 65536.0 * double(Long(a, 2)));
}

void F_make_color_hsv(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const RRgb c = HsvToRgb(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2));
    r.SetReal(GameColor(c.red, c.green, c.blue));
}

// Truncating division and remainder, as the language's div and mod.
void F_color_get_red(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(double(Long(a, 0) % 256));
}
void F_color_get_green(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(double(Long(a, 0) / 256 % 256));
}
void F_color_get_blue(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(double(Long(a, 0) / 65536 % 256));
}

RHsv Hsv(const RValue* a) {
    const RRgb c = GameColorChannels(Color(a, 0));
    return RgbToHsv(c.red, c.green, c.blue);
}
void F_color_get_hue(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Hsv(a).hue);
}
void F_color_get_saturation(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Hsv(a).saturation);
}
void F_color_get_value(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Hsv(a).value);
}

void F_merge_color(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(MergeColor(Color(a, 0), Color(a, 1), a[2].Real()));
}

// ---- textures ----

void F_sprite_get_texture(CInstance* self, CInstance*, int, RValue& r, RValue* a) {
    const CSprite* sprite = GameSprites().Get(ArgInt(a, 0));
    if (!sprite) {
        ReportRuntimeError("Trying to get texture from non-existing sprite.", false);
        return;
    }
    int64_t index = Long(a, 1);
    // A negative subimage stands for the caller's current one.
    if (index < 0 && self) index = RoundToInt64(std::floor(self->image_index));
    const int32_t sub = Draw_Subimage(index, sprite->ImageCount());
    r.SetReal(sub >= 0 && size_t(sub) < sprite->textures.size() ? sprite->textures[size_t(sub)]
                                                                : -1);
}

void F_background_get_texture(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CBackground* back = GameBackgrounds().Get(ArgInt(a, 0));
    if (!back) {
        ReportRuntimeError("Trying to get texture from non-existing background.", false);
        return;
    }
    r.SetReal(back->texture);
}

void F_texture_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Textures().Exists(ArgInt(a, 0)) ? 1 : 0);
}

void F_texture_get_width(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Textures().WidthFactor(ArgInt(a, 0)));
}

void F_texture_get_height(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Textures().HeightFactor(ArgInt(a, 0)));
}

// Our device keeps every texture resident in the memory it draws from: there is nothing to
// move there ahead of time and no eviction order to influence, so preloading and priorities
// have no effect on any texture, existing or not.
void F_texture_preload(CInstance*, CInstance*, int, RValue&, RValue*) {}
void F_texture_set_priority(CInstance*, CInstance*, int, RValue&, RValue*) {}

// ---- saving the screen ----

void F_screen_save(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SaveScreen(a[0], 0, 0, Display().renderWidth, Display().renderHeight);
}

void F_screen_save_part(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SaveScreen(a[0], ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4));
}

} // namespace

bool SaveScreen(const RValue& name, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (name.Str().empty()) {
        ReportRuntimeError("Trying to save screen to empty image file name.", false);
        return false;
    }
    const std::optional<std::string> path = GameHostPath(name.Str());
    return path && Screen_Save(*path, x, y, w, h);
}

namespace {

constexpr RFunctionImpl kFunctions[] = {
    {"background_get_texture", F_background_get_texture},
    {"color_get_blue", F_color_get_blue},
    {"color_get_green", F_color_get_green},
    {"color_get_hue", F_color_get_hue},
    {"color_get_red", F_color_get_red},
    {"color_get_saturation", F_color_get_saturation},
    {"color_get_value", F_color_get_value},
    {"make_color", F_make_color_rgb},
    {"make_color_hsv", F_make_color_hsv},
    {"make_color_rgb", F_make_color_rgb},
    {"merge_color", F_merge_color},
    {"screen_save", F_screen_save},
    {"screen_save_part", F_screen_save_part},
    {"sprite_get_texture", F_sprite_get_texture},
    {"texture_exists", F_texture_exists},
    {"texture_get_height", F_texture_get_height},
    {"texture_get_width", F_texture_get_width},
    {"texture_preload", F_texture_preload},
    {"texture_set_priority", F_texture_set_priority},
};

} // namespace

std::span<const RFunctionImpl> ImageFunctions() {
    return kFunctions;
}

} // namespace quarrow
