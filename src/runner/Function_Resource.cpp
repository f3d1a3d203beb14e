#include "runner/Function_Resource.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Font_Sheet.h"
#include "data/Object_Class.h"
#include "data/Path_Class.h"
#include "data/Resource_List.h"
#include "data/Room_Main.h"
#include "data/Sound_Class.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "data/TimeLine_Class.h"
#include "graphics/Graphics_Font.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"
#include "script/Script_Main.h"
#include "world/Object_Lists.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <memory>

namespace quarrow {

namespace {

// A numeric property of resource a[0], or -1 when it does not exist.
template <class T, class F>
void Property(CResourceList<T>& table, const RValue* a, RValue& result, F get) {
    const T* r = table.Get(ArgInt(a, 0));
    result.SetReal(r ? double(get(*r)) : -1.0);
}

template <class T> void Exists(CResourceList<T>& table, const RValue* a, RValue& result) {
    result.SetReal(table.Exists(ArgInt(a, 0)) ? 1 : 0);
}

template <class T> void Name(CResourceList<T>& table, const RValue* a, RValue& result) {
    result.SetString(table.Name(ArgInt(a, 0)));
}

// A text argument; a real is written as `string` writes it (2.5 as 2.50, 3 as 3).
std::string ArgText(const RValue* a, int i) {
    return a[i].IsString() ? std::string(a[i].Str()) : RealToText(a[i].Real());
}

// ---- font resources ----

// The system font of arguments i .. i + 5 (name, size, bold, italic, first, last) made into
// `font`, with its texture.
void MakeSystem(CFont& font, const RValue* a, int i) {
    Font_FreeTexture(font);
    Font_MakeSystem(font, ArgText(a, i), ArgInt(a, i + 1), ArgFlag(a, i + 2), ArgFlag(a, i + 3),
                    ArgInt(a, i + 4), ArgInt(a, i + 5));
    Font_CreateTexture(font);
}

// The sprite font of arguments i .. i + 3 (sprite, first, proportional, separation).
void MakeSprite(CFont& font, const CSprite& sprite, const RValue* a, int i) {
    Font_FreeTexture(font);
    Font_MakeSprite(font, sprite, ArgInt(a, i), ArgInt(a, i + 1), ArgFlag(a, i + 2),
                    ArgInt(a, i + 3));
}

void F_font_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    auto font = std::make_unique<CFont>();
    MakeSystem(*font, a, 0);
    r.SetReal(GameFonts().AddNew(std::move(font)));
}
void F_font_add_sprite(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CSprite* sprite = GameSprite(ArgInt(a, 0));
    if (!sprite) {
        ReportRuntimeError("Trying to create font from non-existing sprite.", false);
        return;
    }
    auto font = std::make_unique<CFont>();
    MakeSprite(*font, *sprite, a, 0);
    r.SetReal(GameFonts().AddNew(std::move(font)));
}
void F_font_replace(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CFont* font = GameFonts().Get(ArgInt(a, 0));
    if (!font) {
        ReportRuntimeError("Trying to replace non-existing font.", false);
        return;
    }
    MakeSystem(*font, a, 1);
}
void F_font_replace_sprite(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CFont* font = GameFonts().Get(ArgInt(a, 0));
    if (!font) {
        ReportRuntimeError("Trying to replace non-existing font.", false);
        return;
    }
    const CSprite* sprite = GameSprite(ArgInt(a, 1));
    if (!sprite) {
        ReportRuntimeError("Trying to replace font from non-existing sprite.", false);
        return;
    }
    MakeSprite(*font, *sprite, a, 1);
}
void F_font_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CFont* font = GameFonts().Get(index);
    if (!font) {
        ReportRuntimeError("Trying to delete non-existing font.", false);
        return;
    }
    Font_FreeTexture(*font);
    GameFonts().Delete(index);
}

#define QUARROW_EXISTS_AND_NAMES(kind, table)                                                      \
    void F_##kind##_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {                    \
        Exists(table(), a, r);                                                                     \
    }                                                                                              \
    void F_##kind##_get_name(CInstance*, CInstance*, int, RValue& r, RValue* a) {                  \
        Name(table(), a, r);                                                                       \
    }

QUARROW_EXISTS_AND_NAMES(sprite, GameSprites)
QUARROW_EXISTS_AND_NAMES(background, GameBackgrounds)
QUARROW_EXISTS_AND_NAMES(sound, GameSounds)
QUARROW_EXISTS_AND_NAMES(font, GameFonts)
QUARROW_EXISTS_AND_NAMES(path, GamePaths)
QUARROW_EXISTS_AND_NAMES(timeline, GameTimeLines)
QUARROW_EXISTS_AND_NAMES(object, GameObjects)
QUARROW_EXISTS_AND_NAMES(room, GameRooms)
#undef QUARROW_EXISTS_AND_NAMES

#define QUARROW_PROPERTY(function, table, type, expr)                                              \
    void F_##function(CInstance*, CInstance*, int, RValue& r, RValue* a) {                         \
        Property(table(), a, r, [](const type& x) { return expr; });                               \
    }

QUARROW_PROPERTY(sprite_get_number, GameSprites, CSprite, x.ImageCount())
QUARROW_PROPERTY(sprite_get_width, GameSprites, CSprite, x.Width())
QUARROW_PROPERTY(sprite_get_height, GameSprites, CSprite, x.Height())
QUARROW_PROPERTY(sprite_get_xoffset, GameSprites, CSprite, x.xOrigin)
QUARROW_PROPERTY(sprite_get_yoffset, GameSprites, CSprite, x.yOrigin)
QUARROW_PROPERTY(sprite_get_bbox_left, GameSprites, CSprite, x.bbox.left)
QUARROW_PROPERTY(sprite_get_bbox_right, GameSprites, CSprite, x.bbox.right)
QUARROW_PROPERTY(sprite_get_bbox_top, GameSprites, CSprite, x.bbox.top)
QUARROW_PROPERTY(sprite_get_bbox_bottom, GameSprites, CSprite, x.bbox.bottom)
QUARROW_PROPERTY(background_get_width, GameBackgrounds, CBackground, x.image.width)
QUARROW_PROPERTY(background_get_height, GameBackgrounds, CBackground, x.image.height)
QUARROW_PROPERTY(sound_get_kind, GameSounds, CSound, x.kind)
QUARROW_PROPERTY(sound_get_preload, GameSounds, CSound, x.preload ? 1 : 0)
QUARROW_PROPERTY(font_get_size, GameFonts, CFont, x.size)
QUARROW_PROPERTY(font_get_bold, GameFonts, CFont, x.bold ? 1 : 0)
QUARROW_PROPERTY(font_get_italic, GameFonts, CFont, x.italic ? 1 : 0)
QUARROW_PROPERTY(font_get_first, GameFonts, CFont, x.first)
QUARROW_PROPERTY(font_get_last, GameFonts, CFont, x.last)
QUARROW_PROPERTY(path_get_kind, GamePaths, CPath, x.kind)
QUARROW_PROPERTY(path_get_closed, GamePaths, CPath, x.closed ? 1 : 0)
QUARROW_PROPERTY(path_get_precision, GamePaths, CPath, x.precision)
QUARROW_PROPERTY(path_get_number, GamePaths, CPath, x.points.size())
QUARROW_PROPERTY(object_get_sprite, GameObjects, CObject, x.sprite)
QUARROW_PROPERTY(object_get_solid, GameObjects, CObject, x.solid ? 1 : 0)
QUARROW_PROPERTY(object_get_visible, GameObjects, CObject, x.visible ? 1 : 0)
QUARROW_PROPERTY(object_get_depth, GameObjects, CObject, x.depth)
QUARROW_PROPERTY(object_get_persistent, GameObjects, CObject, x.persistent ? 1 : 0)
QUARROW_PROPERTY(object_get_mask, GameObjects, CObject, x.mask)
QUARROW_PROPERTY(object_get_parent, GameObjects, CObject, x.parent)
#undef QUARROW_PROPERTY

void F_font_get_fontname(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CFont* f = GameFonts().Get(ArgInt(a, 0));
    r.SetString(f ? f->name : std::string());
}

// Control point n of a path: -1 when the path does not exist, 0 when it has no point n.
template <double RPathPoint::*F> void PathPoint(RValue& r, RValue* a) {
    const CPath* p = GamePaths().Get(ArgInt(a, 0));
    if (!p) {
        r.SetReal(-1);
        return;
    }
    const int32_t n = ArgInt(a, 1);
    r.SetReal(n >= 0 && size_t(n) < p->points.size() ? p->points[size_t(n)].*F : 0);
}
void F_path_get_point_x(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    PathPoint<&RPathPoint::x>(r, a);
}
void F_path_get_point_y(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    PathPoint<&RPathPoint::y>(r, a);
}
void F_path_get_point_speed(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    PathPoint<&RPathPoint::speed>(r, a);
}

void F_object_is_ancestor(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const int32_t object = ArgInt(a, 0);
    if (!GameObject(object)) {
        r.SetReal(-1);
        return;
    }
    r.SetReal(Object_IsAncestor(object, ArgInt(a, 1)) ? 1 : 0);
}

void F_script_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(ScriptExists(ArgInt(a, 0)) ? 1 : 0);
}

void F_script_get_name(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetString(ScriptName(ArgInt(a, 0)));
}

void F_script_get_text(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CScript* s = Script(ArgInt(a, 0));
    r.SetString(s ? s->Code().Text() : std::string());
}

void F_script_execute(CInstance* self, CInstance* other, int argc, RValue& r, RValue* a) {
    const int index = argc > 0 ? ArgInt(a, 0) : -1;
    if (!ScriptExists(index)) {
        ReportRuntimeError("Trying to execute non-existing script.", false);
        return;
    }
    // The index is not passed on, and at most 15 arguments follow it.
    RValue args[kMaxArguments];
    const int n = std::min(argc - 1, kMaxArguments - 1);
    for (int i = 0; i < n; ++i) args[i] = a[i + 1];
    ClearRecorded();
    if (!CallScript(index, self, other, args, n, r)) {
        ReportRuntimeError(ErrorRecorded() ? LastCodeError()
                                           : "Unknown function or script: " + ScriptName(index),
                           false);
        ClearRecorded();
    }
}

constexpr RFunctionImpl kFunctions[] = {
    {"background_exists", F_background_exists},
    {"background_get_height", F_background_get_height},
    {"background_get_name", F_background_get_name},
    {"background_get_width", F_background_get_width},
    {"background_name", F_background_get_name},
    {"font_add", F_font_add},
    {"font_add_sprite", F_font_add_sprite},
    {"font_delete", F_font_delete},
    {"font_replace", F_font_replace},
    {"font_replace_sprite", F_font_replace_sprite},
    {"font_exists", F_font_exists},
    {"font_get_bold", F_font_get_bold},
    {"font_get_first", F_font_get_first},
    {"font_get_fontname", F_font_get_fontname},
    {"font_get_italic", F_font_get_italic},
    {"font_get_last", F_font_get_last},
    {"font_get_name", F_font_get_name},
    {"font_get_size", F_font_get_size},
    {"font_name", F_font_get_name},
    {"object_exists", F_object_exists},
    {"object_get_depth", F_object_get_depth},
    {"object_get_mask", F_object_get_mask},
    {"object_get_name", F_object_get_name},
    {"object_get_parent", F_object_get_parent},
    {"object_get_persistent", F_object_get_persistent},
    {"object_get_solid", F_object_get_solid},
    {"object_get_sprite", F_object_get_sprite},
    {"object_get_visible", F_object_get_visible},
    {"object_is_ancestor", F_object_is_ancestor},
    {"object_name", F_object_get_name},
    {"path_exists", F_path_exists},
    {"path_get_closed", F_path_get_closed},
    {"path_get_kind", F_path_get_kind},
    {"path_get_name", F_path_get_name},
    {"path_get_number", F_path_get_number},
    {"path_get_point_speed", F_path_get_point_speed},
    {"path_get_point_x", F_path_get_point_x},
    {"path_get_point_y", F_path_get_point_y},
    {"path_get_precision", F_path_get_precision},
    {"path_name", F_path_get_name},
    {"room_exists", F_room_exists},
    {"room_get_name", F_room_get_name},
    {"room_name", F_room_get_name},
    {"script_execute", F_script_execute},
    {"script_exists", F_script_exists},
    {"script_get_name", F_script_get_name},
    {"script_get_text", F_script_get_text},
    {"script_name", F_script_get_name},
    {"sound_exists", F_sound_exists},
    {"sound_get_kind", F_sound_get_kind},
    {"sound_get_name", F_sound_get_name},
    {"sound_get_preload", F_sound_get_preload},
    {"sound_name", F_sound_get_name},
    {"sprite_exists", F_sprite_exists},
    {"sprite_get_bbox_bottom", F_sprite_get_bbox_bottom},
    {"sprite_get_bbox_left", F_sprite_get_bbox_left},
    {"sprite_get_bbox_right", F_sprite_get_bbox_right},
    {"sprite_get_bbox_top", F_sprite_get_bbox_top},
    {"sprite_get_height", F_sprite_get_height},
    {"sprite_get_name", F_sprite_get_name},
    {"sprite_get_number", F_sprite_get_number},
    {"sprite_get_width", F_sprite_get_width},
    {"sprite_get_xoffset", F_sprite_get_xoffset},
    {"sprite_get_yoffset", F_sprite_get_yoffset},
    {"sprite_name", F_sprite_get_name},
    {"timeline_exists", F_timeline_exists},
    {"timeline_get_name", F_timeline_get_name},
    {"timeline_name", F_timeline_get_name},
};

} // namespace

std::span<const RFunctionImpl> ResourceFunctions() {
    return kFunctions;
}

} // namespace quarrow
