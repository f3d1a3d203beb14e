/*
 * Implements the script-callable functions that query and edit game resources at run time:
 * sprites, backgrounds, sounds, fonts, paths, time lines, objects, rooms and scripts. Every
 * function has one signature: its arguments come in as an RValue array, read with ArgInt, ArgReal,
 * ArgFlag or ArgText, and its answer goes into the result RValue. Template helpers fetch a
 * resource by index and either read one property or apply an edit. Path edits end with
 * Path_Changed, and object additions, deletions, parent changes and event changes end with
 * ObjectsChanged, so cached curves and object lists follow. ResourceFunctions hands out the
 * name-to-function table.
 */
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
#include "world/Event_Action.h"
#include "world/Object_Lists.h"
#include "world/Path_Class.h"
#include "world/Path_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quarrow {

namespace {

// A numeric property of resource a[0], or -1 when it does not exist.
template <class T, class F>
void Property(CResourceList<T>& table, const RValue* a, RValue& result, F get) {
    // Argument 0 is the index; the getter runs only on an existing resource and its value, of
    // whatever type, becomes a real, so -1 doubles as the not-found answer.
    const T* r = table.Get(ArgInt(a, 0));
    result.SetReal(r ? double(get(*r)) : -1.0);
}

template <class T> void Exists(CResourceList<T>& table, const RValue* a, RValue& result) {
    // Answers 1 or 0 as a real rather than a flag type.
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
    // Freeing first matters when an existing font is being replaced; the new texture is built only
    // after the font is remade.
    Font_FreeTexture(font);
    Font_MakeSystem(font, ArgText(a, i), ArgInt(a, i + 1), ArgFlag(a, i + 2), ArgFlag(a, i + 3),
                    ArgInt(a, i + 4), ArgInt(a, i + 5));
    Font_CreateTexture(font);
}

// The sprite font of arguments i .. i + 3 (sprite, first, proportional, separation).
void MakeSprite(CFont& font, const CSprite& sprite, const RValue* a, int i) {
    // Unlike MakeSystem, no texture is created after the font is made.
    Font_FreeTexture(font);
    Font_MakeSprite(font, sprite, ArgInt(a, i), ArgInt(a, i + 1), ArgFlag(a, i + 2),
                    ArgInt(a, i + 3));
}

void F_font_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The font is complete before AddNew takes ownership; the answer is the index AddNew gives.
    auto font = std::make_unique<CFont>();
    MakeSystem(*font, a, 0);
    r.SetReal(GameFonts().AddNew(std::move(font)));
}
void F_font_add_sprite(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CSprite* sprite = GameSprite(ArgInt(a, 0));
    // A missing sprite reports the error and leaves the result as it came in, and no font is
    // added.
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
    // Arguments start at 1 here because a[0] names the font to replace.
    MakeSystem(*font, a, 1);
}
void F_font_replace_sprite(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CFont* font = GameFonts().Get(ArgInt(a, 0));
    if (!font) {
        ReportRuntimeError("Trying to replace non-existing font.", false);
        return;
    }
    // The font is checked first, so with both missing only the font error is reported.
    const CSprite* sprite = GameSprite(ArgInt(a, 1));
    if (!sprite) {
        ReportRuntimeError("Trying to replace font from non-existing sprite.", false);
        return;
    }
    // Nothing of the old font is touched until both font and sprite are known to exist.
    MakeSprite(*font, *sprite, a, 1);
}
void F_font_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CFont* font = GameFonts().Get(index);
    if (!font) {
        ReportRuntimeError("Trying to delete non-existing font.", false);
        return;
    }
    // The texture is freed while the font is still in its slot, before Delete removes it.
    Font_FreeTexture(*font);
    GameFonts().Delete(index);
}

// Each expansion defines F_<kind>_exists and F_<kind>_get_name over one table; the sprite line,
// for example, gives F_sprite_exists and F_sprite_get_name over GameSprites().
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
    // A missing font answers an empty string rather than the -1 of the numeric getters.
    const CFont* f = GameFonts().Get(ArgInt(a, 0));
    r.SetString(f ? f->name : std::string());
}

// Control point n of a path: -1 when the path does not exist, 0 when it has no point n.
template <double RPathPoint::*F> void PathPoint(RValue& r, RValue* a) {
    // F is a pointer to member, so one body serves x, y and speed; e.g. with three points, n = 3
    // or n = -1 answers 0.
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
    // Only the first object is checked; the second index goes to Object_IsAncestor as given.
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
    // A missing script answers an empty string.
    r.SetString(s ? s->Code().Text() : std::string());
}

void F_script_execute(CInstance* self, CInstance* other, int argc, RValue& r, RValue* a) {
    // With no arguments, index -1 is checked instead of reading a[0].
    const int index = argc > 0 ? ArgInt(a, 0) : -1;
    if (!ScriptExists(index)) {
        ReportRuntimeError("Trying to execute non-existing script.", false);
        return;
    }
    // The index is not passed on, and at most 15 arguments follow it.
    RValue args[kMaxArguments];
    // E.g. argc 3 copies a[1] and a[2] into args[0] and args[1] with n = 2; argc 1 gives n = 0 and
    // an empty argument list.
    const int n = std::min(argc - 1, kMaxArguments - 1);
    for (int i = 0; i < n; ++i) args[i] = a[i + 1];
    // Cleared first so that an error seen after the call comes from this script.
    ClearRecorded();
    if (!CallScript(index, self, other, args, n, r)) {
        // The script's own recorded error is preferred, else an unknown-script message; the record
        // is cleared again so it does not carry into later calls.
        ReportRuntimeError(ErrorRecorded() ? LastCodeError()
                                           : "Unknown function or script: " + ScriptName(index),
                           false);
        ClearRecorded();
    }
}

// ---- paths ----

// The path of a[0] after an edit: its curve is made again when next asked for.
template <class F> void EditPath(const RValue* a, F edit) {
    // A missing path makes the edit do nothing, with no error and no Path_Changed.
    const int32_t index = ArgInt(a, 0);
    CPath* path = GamePaths().Get(index);
    if (!path) return;
    edit(*path);
    // Runs after the edit, so the next Path_Curve sees the edited points.
    Path_Changed(index);
}

RPathPoint PointArgs(const RValue* a, int i) {
    // Three consecutive reals from a[i] fill the point in its member order.
    return RPathPoint{ArgReal(a, i), ArgReal(a, i + 1), ArgReal(a, i + 2)};
}

void F_path_get_length(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // When Path_Curve gives no curve the answer is -1.
    const CPathCurve* curve = Path_Curve(ArgInt(a, 0));
    r.SetReal(curve ? curve->Length() : -1);
}

template <double RPathPoint::*F> void PathAt(RValue& r, RValue* a) {
    const CPathCurve* curve = Path_Curve(ArgInt(a, 0));
    // a[1] is the position handed to the curve; the chosen member of the point it returns is the
    // answer.
    r.SetReal(curve ? curve->Position(ArgReal(a, 1)).*F : -1);
}
void F_path_get_x(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    PathAt<&RPathPoint::x>(r, a);
}
void F_path_get_y(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    PathAt<&RPathPoint::y>(r, a);
}
void F_path_get_speed(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    PathAt<&RPathPoint::speed>(r, a);
}

void F_path_set_kind(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Kind and precision go through Path_SetKind and Path_SetPrecision, while the closed flag is
    // stored directly.
    EditPath(a, [&](CPath& p) { Path_SetKind(p, ArgInt(a, 1)); });
}
void F_path_set_closed(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { p.closed = ArgFlag(a, 1); });
}
void F_path_set_precision(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { Path_SetPrecision(p, ArgInt(a, 1)); });
}

void F_path_add(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // The answer is the index of the new, default path.
    r.SetReal(GamePaths().AddNew());
}

void F_path_duplicate(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CPath* path = GamePaths().Get(ArgInt(a, 0));
    if (!path) {
        ReportRuntimeError("Trying to duplicate non-existing path.", false);
        return;
    }
    // The copy is made before AddNew, so the new path starts equal to the source and is edited
    // apart from it.
    r.SetReal(GamePaths().AddNew(std::make_unique<CPath>(*path)));
}

// Slot `index` of the table becomes a copy of resource `from` (made when the slot is empty);
// false when `from` does not exist or the slot lies outside the table.
template <class T> bool AssignSlot(CResourceList<T>& table, int32_t index, int32_t from) {
    const T* source = table.Get(from);
    // The source is looked up first, so a missing source fails even when index equals from;
    // assigning 2 to 2 with path 2 present answers true and changes nothing.
    if (!source || index < 0 || index >= table.Count()) return false;
    if (index == from) return true;
    // An empty slot inside the table gets a fresh resource so the copy assignment has a target.
    if (!table.Exists(index)) table.Fill(index, std::make_unique<T>());
    *table.Get(index) = *source;
    return true;
}

void F_path_assign(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    if (!AssignSlot(GamePaths(), index, ArgInt(a, 1))) {
        ReportRuntimeError("Error assigning a path.", false);
        return;
    }
    // Runs only after a successful assign, including the case where index equals the source.
    Path_Changed(index);
}

void F_path_append(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CPath* path = GamePaths().Get(index);
    if (!path) {
        ReportRuntimeError("Appending to non-existing path.", false);
        return;
    }
    const CPath* other = GamePaths().Get(ArgInt(a, 1));
    if (!other) {
        ReportRuntimeError("Appending a non-existing path.", false);
        return;
    }
    // A copy, since a path may be appended to itself.
    const std::vector<RPathPoint> points = other->points;
    // E.g. a path with points A, B appended to itself becomes A, B, A, B.
    path->points.insert(path->points.end(), points.begin(), points.end());
    Path_Changed(index);
}

void F_path_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    if (!GamePaths().Exists(index)) {
        ReportRuntimeError("Trying to delete non-existing path.", false);
        return;
    }
    // Instances following it stop moving along it: the curve is asked for at every step.
    GamePaths().Delete(index);
    Path_Changed(index);
}

void F_path_add_point(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Points are appended at the end; insert, change and delete take a point number in a[1], and
    // insert and change read the point from a[2] on.
    EditPath(a, [&](CPath& p) { p.points.push_back(PointArgs(a, 1)); });
}
void F_path_insert_point(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { Path_InsertPoint(p, ArgInt(a, 1), PointArgs(a, 2)); });
}
void F_path_change_point(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { Path_ChangePoint(p, ArgInt(a, 1), PointArgs(a, 2)); });
}
void F_path_delete_point(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { Path_DeletePoint(p, ArgInt(a, 1)); });
}
void F_path_clear_points(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Clearing keeps the path and its settings; only the points go.
    EditPath(a, [](CPath& p) { p.points.clear(); });
}
void F_path_reverse(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [](CPath& p) { Path_Reverse(p); });
}
void F_path_mirror(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [](CPath& p) { Path_Mirror(p); });
}
void F_path_flip(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [](CPath& p) { Path_Flip(p); });
}
void F_path_rotate(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { Path_Rotate(p, ArgReal(a, 1)); });
}
void F_path_scale(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { Path_Scale(p, ArgReal(a, 1), ArgReal(a, 2)); });
}
void F_path_shift(CInstance*, CInstance*, int, RValue&, RValue* a) {
    EditPath(a, [&](CPath& p) { Path_Shift(p, ArgReal(a, 1), ArgReal(a, 2)); });
}

// ---- time lines ----

void F_timeline_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // A missing time line is ignored without an error, unlike in timeline_delete.
    if (CTimeLine* t = GameTimeLine(ArgInt(a, 0))) t->moments.clear();
}

void F_timeline_add(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // The answer is the index of the new, empty time line.
    r.SetReal(GameTimeLines().AddNew());
}

void F_timeline_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    if (!GameTimeLines().Exists(index)) {
        ReportRuntimeError("Trying to delete non-existing timeline.", false);
        return;
    }
    // A moment of it that is running finds its list gone at its next action and ends.
    GameTimeLines().Delete(index);
}

void F_timeline_moment_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CTimeLine* t = GameTimeLine(ArgInt(a, 0));
    if (!t) return;
    const int32_t step = ArgInt(a, 1);
    // Every moment at that step loses its actions, but the moment itself stays in the list.
    for (RMoment& m : t->moments)
        if (m.step == step) m.event.actions.clear();
}

// Appends a code action to the event and prepares it at once, with the event named for the
// error message.
void AddCodeAction(CEvent& event, const RValue& code, int32_t owner, int32_t type, int32_t number) {
    // The code argument may also be a real, which becomes text as ArgText writes it.
    event.actions.push_back(CreateCodeAction(ArgText(&code, 0)));
    Event_PrepareActions(event, owner, type, number);
}

void F_timeline_moment_add(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CTimeLine* t = GameTimeLine(index);
    if (!t) return;
    const int32_t step = ArgInt(a, 1);
    // Moments stay ordered by step: an existing moment at the step takes the action, otherwise a
    // new one goes before the first larger step or at the end; e.g. steps 10 and 30 plus a new 20
    // give 10, 20, 30.
    auto at = std::find_if(t->moments.begin(), t->moments.end(),
                           [&](const RMoment& m) { return m.step == step; });
    if (at == t->moments.end()) {
        at = std::find_if(t->moments.begin(), t->moments.end(),
                          [&](const RMoment& m) { return m.step > step; });
        RMoment moment;
        moment.step = step;
        at = t->moments.insert(at, std::move(moment));
    }
    // The step serves as the event number, so errors in the code name this moment.
    AddCodeAction(at->event, a[2], index, kEvTimeLineMoment, step);
}

// ---- objects ----

// Parents or events changed: the per-event lists and every run-time room's family lists
// follow.
void ObjectsChanged() {
    ObjectLists_Rebuild();
    RWorld& w = World();
    bool current = false;
    // Every live run-time room rebuilds; `current` notes whether the current room was one of them.
    for (std::unique_ptr<CRunRoom>& room : w.rooms)
        if (room) {
            room->RebuildObjectLists();
            current = current || room.get() == w.room;
        }
    // The current room is rebuilt on its own only when it is not held in w.rooms, so it is never
    // rebuilt twice.
    if (w.room && !current) w.room->RebuildObjectLists();
}

template <class F> void SetObject(const RValue* a, F set) {
    // A missing object is ignored silently; these plain setters do not call ObjectsChanged.
    if (CObject* o = GameObject(ArgInt(a, 0))) set(*o);
}

void F_object_set_sprite(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetObject(a, [&](CObject& o) { o.sprite = ArgInt(a, 1); });
}
void F_object_set_solid(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetObject(a, [&](CObject& o) { o.solid = ArgFlag(a, 1); });
}
void F_object_set_visible(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetObject(a, [&](CObject& o) { o.visible = ArgFlag(a, 1); });
}
void F_object_set_depth(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetObject(a, [&](CObject& o) { o.depth = ArgInt(a, 1); });
}
void F_object_set_persistent(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetObject(a, [&](CObject& o) { o.persistent = ArgFlag(a, 1); });
}
void F_object_set_mask(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetObject(a, [&](CObject& o) { o.mask = ArgInt(a, 1); });
}

void F_object_set_parent(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CObject* o = GameObject(index);
    if (!o) return;
    const int32_t parent = ArgInt(a, 1);
    // A negative parent means none and needs no object; a non-negative one must exist.
    if (parent >= 0 && !GameObject(parent)) {
        ReportRuntimeError("Setting a non-existing parent.", false);
        return;
    }
    // Refused when the object would be its own parent or when Object_IsAncestor(parent, index)
    // holds, either of which would close a loop in the parent chain.
    if (parent == index || (parent >= 0 && Object_IsAncestor(parent, index))) {
        ReportRuntimeError("Creating a cycle in the parent relation.", false);
        return;
    }
    // The parent is stored only after both checks pass, and the lists are rebuilt from it.
    o->parent = parent;
    ObjectsChanged();
}

void F_object_add(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // A new object changes the set of objects, so the lists are rebuilt after AddNew.
    r.SetReal(GameObjects().AddNew());
    ObjectsChanged();
}

void F_object_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    if (!GameObject(index)) {
        ReportRuntimeError("Trying to delete non-existing object.", false);
        return;
    }
    // An event of it that is running finds its list gone at its next action and ends; its
    // instances stay, with no events.
    GameObjects().Delete(index);
    ObjectsChanged();
}

void F_object_event_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CObject* o = GameObject(ArgInt(a, 0));
    const int32_t type = ArgInt(a, 1), number = ArgInt(a, 2);
    // An out-of-range type or negative number returns before any rebuild.
    if (!o || type < 0 || type >= CObject::kEventTypes || number < 0) return;
    std::vector<CEvent>& list = o->events[size_t(type)];
    // A number past the end of the list clears nothing, yet ObjectsChanged still runs.
    if (size_t(number) < list.size()) list[size_t(number)].actions.clear();
    ObjectsChanged();
}

void F_object_event_add(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CObject* o = GameObject(index);
    if (!o) return;
    const int32_t type = ArgInt(a, 1), number = ArgInt(a, 2);
    // When GetEvent gives no event nothing is added and no rebuild follows.
    CEvent* event = o->GetEvent(type, number);
    if (!event) return;
    // a[3] holds the code; the event's owner, type and number name it in error messages.
    AddCodeAction(*event, a[3], index, type, number);
    ObjectsChanged();
}

// ---- rooms ----

template <class F> void SetRoom(const RValue* a, F set) {
    if (CRoom* room = GameRooms().Get(ArgInt(a, 0))) set(*room);
}

void F_room_set_width(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) { r.width = ArgInt(a, 1); });
}
void F_room_set_height(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) { r.height = ArgInt(a, 1); });
}
void F_room_set_caption(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) { r.caption = ArgText(a, 1); });
}
void F_room_set_persistent(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) { r.persistent = ArgFlag(a, 1); });
}
void F_room_set_code(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) { r.creationCode = ArgText(a, 1); });
}
void F_room_set_background_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) {
        // a[2] says whether the colour is drawn.
        r.colour = ArgColour(a, 1);
        r.showColour = ArgFlag(a, 2);
    });
}
void F_room_set_view_enabled(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) { r.viewsEnabled = ArgFlag(a, 1); });
}

void F_room_set_background(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) {
        const int32_t n = ArgInt(a, 1);
        // A layer outside 0 .. kLayers - 1 is ignored.
        if (n < 0 || n >= CRoom::kLayers) return;
        CBack& b = r.backgrounds[size_t(n)];
        b.visible = ArgFlag(a, 2);
        b.foreground = ArgFlag(a, 3);
        b.background = ArgInt(a, 4);
        b.x = ArgReal(a, 5);
        b.y = ArgReal(a, 6);
        b.tileHorizontal = ArgFlag(a, 7);
        b.tileVertical = ArgFlag(a, 8);
        b.hspeed = ArgReal(a, 9);
        b.vspeed = ArgReal(a, 10);
        b.alpha = ArgReal(a, 11);
        // Scale and stretch are reset because this call has no arguments for them.
        b.xscale = b.yscale = 1;
        b.stretch = false;
    });
}

void F_room_set_view(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [&](CRoom& r) {
        const int32_t n = ArgInt(a, 1);
        // A view outside 0 .. kViews - 1 is ignored; otherwise all its settings are replaced from
        // a[2] to a[15].
        if (n < 0 || n >= CRoom::kViews) return;
        CView& v = r.views[size_t(n)];
        v.visible = ArgFlag(a, 2);
        v.viewX = ArgInt(a, 3);
        v.viewY = ArgInt(a, 4);
        v.viewWidth = ArgInt(a, 5);
        v.viewHeight = ArgInt(a, 6);
        v.portX = ArgInt(a, 7);
        v.portY = ArgInt(a, 8);
        v.portWidth = ArgInt(a, 9);
        v.portHeight = ArgInt(a, 10);
        v.borderHorizontal = ArgInt(a, 11);
        v.borderVertical = ArgInt(a, 12);
        v.speedHorizontal = ArgInt(a, 13);
        v.speedVertical = ArgInt(a, 14);
        v.follow = ArgInt(a, 15);
    });
}

void F_room_add(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // The answer is the index of the new room.
    r.SetReal(GameRooms().AddNew());
}

void F_room_duplicate(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const CRoom* room = GameRooms().Get(ArgInt(a, 0));
    if (!room) {
        ReportRuntimeError("Trying to duplicate non-existing room.", false);
        return;
    }
    // As with paths, the copy is made before AddNew takes it.
    r.SetReal(GameRooms().AddNew(std::make_unique<CRoom>(*room)));
}

void F_room_assign(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Unlike path_assign, nothing is told about the change afterwards.
    if (!AssignSlot(GameRooms(), ArgInt(a, 0), ArgInt(a, 1)))
        ReportRuntimeError("Error assigning a room.", false);
}

// Answers the new instance's id.
void F_room_instance_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    CRoom* room = GameRooms().Get(ArgInt(a, 0));
    // A missing room leaves the result as it came in.
    if (!room) return;
    RRoomInstance placed;
    placed.x = ArgInt(a, 1);
    placed.y = ArgInt(a, 2);
    placed.objectIndex = ArgInt(a, 3);
    // Ids come from the world counter, pre-incremented: after a counter of 100 the new instance
    // gets 101.
    placed.id = ++World().lastInstanceId;
    room->instances.push_back(std::move(placed));
    // Read back from the list, since `placed` was moved into it.
    r.SetReal(room->instances.back().id);
}

void F_room_instance_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [](CRoom& r) { r.instances.clear(); });
}

// Tiles of the arguments (ind, back, left, top, width, height, x, y, depth) and, with `ext`,
// (xscale, yscale, alpha).
void AddTile(RValue& r, const RValue* a, bool ext) {
    // Set first so every early return answers -1.
    r.SetReal(-1);
    const int32_t back = ArgInt(a, 1);
    // The background is checked before the room, so a missing background reports an error while a
    // missing room only answers -1.
    if (!GameBackground(back)) {
        ReportRuntimeError("Background does not exist.", false);
        return;
    }
    CRoom* room = GameRooms().Get(ArgInt(a, 0));
    if (!room) return;
    RTile tile;
    tile.background = back;
    tile.left = ArgInt(a, 2);
    tile.top = ArgInt(a, 3);
    tile.width = ArgInt(a, 4);
    tile.height = ArgInt(a, 5);
    tile.x = ArgReal(a, 6);
    tile.y = ArgReal(a, 7);
    tile.depth = ArgReal(a, 8);
    // Without ext the tile keeps RTile's own scale and alpha.
    if (ext) {
        tile.xscale = ArgReal(a, 9);
        tile.yscale = ArgReal(a, 10);
        tile.alpha = ArgReal(a, 11);
    }
    // Tile ids come from their own counter, pre-incremented like instance ids.
    tile.id = ++World().lastTileId;
    room->tiles.push_back(tile);
    r.SetReal(tile.id);
}

void F_room_tile_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    AddTile(r, a, false);
}
void F_room_tile_add_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    AddTile(r, a, true);
}

void F_room_tile_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetRoom(a, [](CRoom& r) { r.tiles.clear(); });
}

// Entries appear in name order; the short _name forms are second names for the matching _get_name
// functions.
constexpr RFunctionImpl kFunctions[] = {
    {"background_exists", F_background_exists},
    {"background_get_height", F_background_get_height},
    {"background_get_name", F_background_get_name},
    {"background_get_width", F_background_get_width},
    {"background_name", F_background_get_name},
    {"font_add", F_font_add},
    {"font_add_sprite", F_font_add_sprite},
    {"font_delete", F_font_delete},
    {"font_exists", F_font_exists},
    {"font_get_bold", F_font_get_bold},
    {"font_get_first", F_font_get_first},
    {"font_get_fontname", F_font_get_fontname},
    {"font_get_italic", F_font_get_italic},
    {"font_get_last", F_font_get_last},
    {"font_get_name", F_font_get_name},
    {"font_get_size", F_font_get_size},
    {"font_name", F_font_get_name},
    {"font_replace", F_font_replace},
    {"font_replace_sprite", F_font_replace_sprite},
    {"object_add", F_object_add},
    {"object_delete", F_object_delete},
    {"object_event_add", F_object_event_add},
    {"object_event_clear", F_object_event_clear},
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
    {"object_set_depth", F_object_set_depth},
    {"object_set_mask", F_object_set_mask},
    {"object_set_parent", F_object_set_parent},
    {"object_set_persistent", F_object_set_persistent},
    {"object_set_solid", F_object_set_solid},
    {"object_set_sprite", F_object_set_sprite},
    {"object_set_visible", F_object_set_visible},
    {"path_add", F_path_add},
    {"path_add_point", F_path_add_point},
    {"path_append", F_path_append},
    {"path_assign", F_path_assign},
    {"path_change_point", F_path_change_point},
    {"path_clear_points", F_path_clear_points},
    {"path_delete", F_path_delete},
    {"path_delete_point", F_path_delete_point},
    {"path_duplicate", F_path_duplicate},
    {"path_exists", F_path_exists},
    {"path_flip", F_path_flip},
    {"path_get_closed", F_path_get_closed},
    {"path_get_kind", F_path_get_kind},
    {"path_get_length", F_path_get_length},
    {"path_get_name", F_path_get_name},
    {"path_get_number", F_path_get_number},
    {"path_get_point_speed", F_path_get_point_speed},
    {"path_get_point_x", F_path_get_point_x},
    {"path_get_point_y", F_path_get_point_y},
    {"path_get_precision", F_path_get_precision},
    {"path_get_speed", F_path_get_speed},
    {"path_get_x", F_path_get_x},
    {"path_get_y", F_path_get_y},
    {"path_insert_point", F_path_insert_point},
    {"path_mirror", F_path_mirror},
    {"path_name", F_path_get_name},
    {"path_reverse", F_path_reverse},
    {"path_rotate", F_path_rotate},
    {"path_scale", F_path_scale},
    {"path_set_closed", F_path_set_closed},
    {"path_set_kind", F_path_set_kind},
    {"path_set_precision", F_path_set_precision},
    {"path_shift", F_path_shift},
    {"room_add", F_room_add},
    {"room_assign", F_room_assign},
    {"room_duplicate", F_room_duplicate},
    {"room_exists", F_room_exists},
    {"room_get_name", F_room_get_name},
    {"room_instance_add", F_room_instance_add},
    {"room_instance_clear", F_room_instance_clear},
    {"room_name", F_room_get_name},
    {"room_set_background", F_room_set_background},
    {"room_set_background_color", F_room_set_background_color},
    {"room_set_caption", F_room_set_caption},
    {"room_set_code", F_room_set_code},
    {"room_set_height", F_room_set_height},
    {"room_set_persistent", F_room_set_persistent},
    {"room_set_view", F_room_set_view},
    {"room_set_view_enabled", F_room_set_view_enabled},
    {"room_set_width", F_room_set_width},
    {"room_tile_add", F_room_tile_add},
    {"room_tile_add_ext", F_room_tile_add_ext},
    {"room_tile_clear", F_room_tile_clear},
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
    {"timeline_add", F_timeline_add},
    {"timeline_clear", F_timeline_clear},
    {"timeline_delete", F_timeline_delete},
    {"timeline_exists", F_timeline_exists},
    {"timeline_get_name", F_timeline_get_name},
    {"timeline_moment_add", F_timeline_moment_add},
    {"timeline_moment_clear", F_timeline_moment_clear},
    {"timeline_name", F_timeline_get_name},
};

} // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const RFunctionImpl> ResourceFunctions() {
    return kFunctions;
}

} // namespace quarrow
