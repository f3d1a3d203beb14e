/*
 * Binds the scripts' built-in variable names to getter and setter functions over the current
 * instance, the current room's background layers and views, the input state, the clock and
 * game-wide values in World(). Variables_InstallWorld first calls RegisterBuiltInVariables and
 * then hands each kEntries row to SetBuiltInAccess in table order; rows without a setter pass
 * nullptr. The templates turn a member pointer into an accessor, so most rows need no code of
 * their own. Getters fall back to a fixed value, mostly 0, when the instance, room or game is
 * missing. Setters that write into an instance, room, layer or view then do nothing. Every
 * accessor answers true and reports problems through the error functions instead.
 */
#include "world/Variable_World.h"

#include "data/Background_Class.h"
#include "data/Game_Data.h"
#include "data/Game_Path.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_File.h"
#include "script/Code_Error.h"
#include "script/Variable_BuiltIn.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <ctime>

namespace quarrow {

namespace {

// ---- conversions of the setters ----

int32_t ToInt(const RValue& v) {
    // This is the conversion for every integer target in the table, from instance fields through
    // layer and view fields to room, alarm and input values, so all of them round the same way.
    return RoundToInt32(v.Real());
}
// A flag is set when the rounded value is above 0.5: 0.5 rounds to 0 and clears it.
bool ToBool(const RValue& v) {
    // Rounding to 64 bits means a value far beyond the 32-bit range, such as 3e9, still comes out
    // positive and sets the flag.
    return RoundToInt64(v.Real()) > 0;
}

// Null when no room is loaded, which every room getter and setter below tests before touching a
// field.
CRunRoom* Room() {
    return World().room;
}
CBack* Layer(int32_t i) {
    CRunRoom* r = Room();
    // A missing room gives null just as an index outside the layer array does, so background_x[-1]
    // reads 0 whether or not a room exists.
    return r && i >= 0 && i < CRoom::kLayers ? &r->backgrounds[size_t(i)] : nullptr;
}
CView* View(int32_t i) {
    CRunRoom* r = Room();
    // The same rule for views, bounded by CRoom::kViews.
    return r && i >= 0 && i < CRoom::kViews ? &r->views[size_t(i)] : nullptr;
}

std::string DefaultWorkingDirectory() {
    std::string path = platform::CurrentDirectory();
    // An empty current directory stays empty rather than going through GameFormPath; any other
    // path is converted to the game's form.
    return path.empty() ? std::string() : GameFormPath(path);
}

std::tm LocalNow() {
    // The platform's local time; GetDate fetches it afresh on every access.
    return platform::LocalNow();
}

// ---- instance fields ----

template <double CInstance::*F> bool GetReal(CInstance* i, int32_t, RValue& out) {
    // A missing instance reads 0, and the array index given by the script is ignored, so x[3]
    // reads the same as x.
    out.SetReal(i ? i->*F : 0);
    return true;
}
template <double CInstance::*F> bool SetReal(CInstance* i, int32_t, const RValue& v) {
    // Stores the real unchanged, with no rounding, and does nothing without an instance.
    if (i) i->*F = v.Real();
    return true;
}
template <int32_t CInstance::*F> bool GetInt(CInstance* i, int32_t, RValue& out) {
    out.SetReal(i ? i->*F : 0);
    return true;
}
template <int32_t CInstance::*F> bool SetInt(CInstance* i, int32_t, const RValue& v) {
    // Integer fields go through ToInt rather than a cast, so they share its rounding.
    if (i) i->*F = ToInt(v);
    return true;
}
template <bool CInstance::*F> bool GetBool(CInstance* i, int32_t, RValue& out) {
    // Reads 1 or 0, and 0 without an instance.
    out.SetReal(i && i->*F ? 1 : 0);
    return true;
}
template <bool CInstance::*F> bool SetBool(CInstance* i, int32_t, const RValue& v) {
    // Uses ToBool, so only values that round above zero set the flag; 0.3 and -5 both clear it.
    if (i) i->*F = ToBool(v);
    return true;
}
template <void (CInstance::*M)(double)> bool CallReal(CInstance* i, int32_t, const RValue& v) {
    // Passes the value to the instance's own method instead of writing a field. Whatever that
    // method keeps in step with the field therefore happens on every script write; the rows below
    // use this for speed, direction, scale, angle and path position.
    if (i) (i->*M)(v.Real());
    return true;
}
template <void (CInstance::*M)(int32_t)> bool CallInt(CInstance* i, int32_t, const RValue& v) {
    // The same for integer methods, such as the sprite and mask rows, with the value rounded by
    // ToInt first.
    if (i) (i->*M)(ToInt(v));
    return true;
}

// ---- layers and views: an index outside 0..7 reads 0 and is not written ----

template <class T, class F> bool GetLayerField(int32_t index, RValue& out, F T::*field) {
    // The target is chosen at compile time from the member's class: CBack members go through Layer
    // and every other class through View, so only CBack and CView members fit here.
    T* item;
    if constexpr (std::is_same_v<T, CBack>)
        item = Layer(index);
    else
        item = View(index);
    // A missing layer or view reads 0; the field is widened to double first, which lets bool and
    // int fields share this path.
    out.SetReal(item ? double(item->*field) : 0);
    return true;
}
template <class T, class F> bool SetLayerField(int32_t index, const RValue& v, F T::*field) {
    T* item;
    if constexpr (std::is_same_v<T, CBack>)
        item = Layer(index);
    else
        item = View(index);
    // A missing target is ignored without an error, and the script keeps running.
    if (!item) return true;
    // The conversion follows the field type: bool through ToBool, int32_t through ToInt, and any
    // other type stores the real as it is.
    if constexpr (std::is_same_v<F, bool>)
        item->*field = ToBool(v);
    else if constexpr (std::is_same_v<F, int32_t>)
        item->*field = ToInt(v);
    else
        item->*field = v.Real();
    return true;
}

// Field is a member pointer whose class and type are deduced. GetItem<&CView::angle> therefore
// forwards here with T = CView and F as angle's type. The instance argument is ignored because
// layers and views belong to the room.
template <auto Field> bool GetItem(CInstance*, int32_t index, RValue& out) {
    return GetLayerField(index, out, Field);
}
template <auto Field> bool SetItem(CInstance*, int32_t index, const RValue& v) {
    // The same deduction for writes; the row's array index picks the layer or view.
    return SetLayerField(index, v, Field);
}

// ---- game-wide values held in World() ----

template <int32_t RWorld::*F> bool GetWorldInt(CInstance*, int32_t, RValue& out) {
    // Game-wide, so the instance and index are ignored.
    out.SetReal(World().*F);
    return true;
}
template <int32_t RWorld::*F> bool SetWorldInt(CInstance*, int32_t, const RValue& v) {
    // Rounded by ToInt with no range check. Rows that need more use their own lambdas: room calls
    // Room_Goto with the current transitionKind, and transition_steps clamps to at least 1.
    World().*F = ToInt(v);
    return true;
}
template <bool RWorld::*F> bool GetWorldBool(CInstance*, int32_t, RValue& out) {
    // Reads 1 or 0 rather than the raw bool.
    out.SetReal(World().*F ? 1 : 0);
    return true;
}
template <std::string RWorld::*F> bool GetWorldString(CInstance*, int32_t, RValue& out) {
    out.SetString(World().*F);
    return true;
}
template <std::string RWorld::*F> bool SetWorldString(CInstance*, int32_t, const RValue& v) {
    // Builds an owned std::string from the value's text, so World() keeps its own copy.
    World().*F = std::string(v.Str());
    return true;
}

template <int(std::tm::*F), int Offset> bool GetDate(CInstance*, int32_t, RValue& out) {
    // Fetched on every read, so reading current_minute and then current_second can straddle a
    // minute change.
    std::tm tm = LocalNow();
    // Offset turns tm's counting into the scripts' counting. tm_year counts from 1900 and gets
    // 1900 added. tm_mon and tm_wday start at 0 and get 1, so the first month reads 1 and Sunday
    // reads 1.
    out.SetReal(tm.*F + Offset);
    return true;
}

bool GetEventValue(int RErrorContext::*field, RValue& out) {
    // Reads the field from ErrorContext(), so the four event_ rows share one source and ignore the
    // instance.
    out.SetReal(ErrorContext().*field);
    return true;
}

struct REntry {
    // The script-visible name handed to SetBuiltInAccess.
    const char* name;
    BuiltInGetter getter;
    // Null in rows that offer no write.
    BuiltInSetter setter;
};

// clang-format off
const REntry kEntries[] = {
    // ---- game-wide ----
    {"room", GetWorldInt<&RWorld::roomIndex>,
     [](CInstance*, int32_t, const RValue& v) { Room_Goto(ToInt(v), World().transitionKind); return true; }},
    {"room_first", [](CInstance*, int32_t, RValue& out) {
         const CGameData* g = World().game;
         // Reads -1 when there is no game or its room order is empty; otherwise it reads the first
         // entry of roomOrder, which need not be the lowest room index.
         out.SetReal(g && !g->roomOrder.empty() ? g->roomOrder.front() : -1);
         return true;
     }, nullptr},
    {"room_last", [](CInstance*, int32_t, RValue& out) {
         const CGameData* g = World().game;
         // Likewise the last entry of roomOrder, or -1.
         out.SetReal(g && !g->roomOrder.empty() ? g->roomOrder.back() : -1);
         return true;
     }, nullptr},
    {"transition_kind", GetWorldInt<&RWorld::transitionKind>, SetWorldInt<&RWorld::transitionKind>},
    {"transition_steps", GetWorldInt<&RWorld::transitionSteps>,
     [](CInstance*, int32_t, const RValue& v) { World().transitionSteps = std::max(1, ToInt(v)); return true; }},
    {"score", GetWorldInt<&RWorld::score>, SetWorldInt<&RWorld::score>},
    {"lives", GetWorldInt<&RWorld::lives>,
     [](CInstance*, int32_t, const RValue& v) { Event_SetLives(ToInt(v)); return true; }},
    {"health", [](CInstance*, int32_t, RValue& out) { out.SetReal(World().health); return true; },
     [](CInstance*, int32_t, const RValue& v) { Event_SetHealth(v.Real()); return true; }},
    {"game_id", [](CInstance*, int32_t, RValue& out) {
         // Reads 0 when no game is loaded.
         out.SetReal(World().game ? World().game->gameId : 0);
         return true;
     }, nullptr},
    {"working_directory", [](CInstance*, int32_t, RValue& out) {
         const auto& hook = World().workingDirectory;
         // A workingDirectory hook in World(), when set, replaces the platform's current
         // directory; the string is computed on every read.
         out.SetString(hook ? hook() : DefaultWorkingDirectory());
         return true;
     }, nullptr},
    {"temp_directory", GetWorldString<&RWorld::tempDirectory>, nullptr},
    {"program_directory", GetWorldString<&RWorld::programDirectory>, nullptr},
    {"instance_count", [](CInstance*, int32_t, RValue& out) {
         // Counts the room's active instances; 0 with no room.
         out.SetReal(Room() ? Room()->ActiveCount() : 0);
         return true;
     }, nullptr},
    {"instance_id", [](CInstance*, int32_t index, RValue& out) {
         // The index selects among the active instances; a missing room, or an index with no
         // instance, reads -4 instead of an id.
         const CInstance* inst = Room() ? Room()->ActiveAt(index) : nullptr;
         out.SetReal(inst ? inst->id : -4);
         return true;
     }, nullptr},
    {"room_width", [](CInstance*, int32_t, RValue& out) { out.SetReal(Room() ? Room()->width : 0); return true; }, nullptr},
    {"room_height", [](CInstance*, int32_t, RValue& out) { out.SetReal(Room() ? Room()->height : 0); return true; }, nullptr},
    {"room_caption", [](CInstance*, int32_t, RValue& out) {
         // An empty caption without a room.
         out.SetString(Room() ? Room()->caption : std::string());
         return true;
     },
     [](CInstance*, int32_t, const RValue& v) { if (Room()) Room()->caption = std::string(v.Str()); return true; }},
    {"room_speed", [](CInstance*, int32_t, RValue& out) { out.SetReal(Room() ? Room()->speed : 0); return true; },
     [](CInstance*, int32_t, const RValue& v) {
         // The value is rounded first, so 0.3 becomes 0 and is refused with a non-fatal error,
         // just as negatives are. A positive speed with no room is dropped silently.
         const int32_t speed = ToInt(v);
         if (speed <= 0)
             ReportRuntimeError("Trying to set the room speed to a value <= 0.", false);
         else if (Room())
             Room()->speed = speed;
         return true;
     }},
    {"room_persistent", [](CInstance*, int32_t, RValue& out) { out.SetReal(Room() && Room()->persistent ? 1 : 0); return true; },
     [](CInstance*, int32_t, const RValue& v) { if (Room()) Room()->persistent = ToBool(v); return true; }},
    {"background_color", [](CInstance*, int32_t, RValue& out) { out.SetReal(Room() ? Room()->colour : 0); return true; },
     [](CInstance*, int32_t, const RValue& v) { if (Room()) Room()->colour = ToInt(v); return true; }},
    {"background_showcolor", [](CInstance*, int32_t, RValue& out) { out.SetReal(Room() && Room()->showColour ? 1 : 0); return true; },
     [](CInstance*, int32_t, const RValue& v) { if (Room()) Room()->showColour = ToBool(v); return true; }},
    {"background_visible", GetItem<&CBack::visible>, SetItem<&CBack::visible>},
    {"background_foreground", GetItem<&CBack::foreground>, SetItem<&CBack::foreground>},
    {"background_index", GetItem<&CBack::background>, SetItem<&CBack::background>},
    {"background_x", GetItem<&CBack::x>, SetItem<&CBack::x>},
    {"background_y", GetItem<&CBack::y>, SetItem<&CBack::y>},
    {"background_width", [](CInstance*, int32_t index, RValue& out) {
         const CBack* l = Layer(index);
         const CBackground* b = l ? GameBackground(l->background) : nullptr;
         // The width of the background resource shown in the layer, or 0 when the layer is out of
         // range or its background index has no resource; the layer's xscale is not applied.
         out.SetReal(b ? b->image.width : 0);
         return true;
     }, nullptr},
    {"background_height", [](CInstance*, int32_t index, RValue& out) {
         const CBack* l = Layer(index);
         const CBackground* b = l ? GameBackground(l->background) : nullptr;
         // The height comes from the resource's image in the same way, without yscale.
         out.SetReal(b ? b->image.height : 0);
         return true;
     }, nullptr},
    {"background_htiled", GetItem<&CBack::tileHorizontal>, SetItem<&CBack::tileHorizontal>},
    {"background_vtiled", GetItem<&CBack::tileVertical>, SetItem<&CBack::tileVertical>},
    {"background_xscale", GetItem<&CBack::xscale>, SetItem<&CBack::xscale>},
    {"background_yscale", GetItem<&CBack::yscale>, SetItem<&CBack::yscale>},
    {"background_hspeed", GetItem<&CBack::hspeed>, SetItem<&CBack::hspeed>},
    {"background_vspeed", GetItem<&CBack::vspeed>, SetItem<&CBack::vspeed>},
    {"background_blend", GetItem<&CBack::blend>, SetItem<&CBack::blend>},
    {"background_alpha", GetItem<&CBack::alpha>, SetItem<&CBack::alpha>},
    {"view_enabled", [](CInstance*, int32_t, RValue& out) { out.SetReal(Room() && Room()->viewsEnabled ? 1 : 0); return true; },
     [](CInstance*, int32_t, const RValue& v) { if (Room()) Room()->viewsEnabled = ToBool(v); return true; }},
    {"view_current", GetWorldInt<&RWorld::viewCurrent>, nullptr},
    {"view_visible", GetItem<&CView::visible>, SetItem<&CView::visible>},
    {"view_xview", GetItem<&CView::viewX>, SetItem<&CView::viewX>},
    {"view_yview", GetItem<&CView::viewY>, SetItem<&CView::viewY>},
    {"view_wview", GetItem<&CView::viewWidth>, SetItem<&CView::viewWidth>},
    {"view_hview", GetItem<&CView::viewHeight>, SetItem<&CView::viewHeight>},
    {"view_xport", GetItem<&CView::portX>, SetItem<&CView::portX>},
    {"view_yport", GetItem<&CView::portY>, SetItem<&CView::portY>},
    {"view_wport", GetItem<&CView::portWidth>, SetItem<&CView::portWidth>},
    {"view_hport", GetItem<&CView::portHeight>, SetItem<&CView::portHeight>},
    {"view_angle", GetItem<&CView::angle>, SetItem<&CView::angle>},
    {"view_hborder", GetItem<&CView::borderHorizontal>, SetItem<&CView::borderHorizontal>},
    {"view_vborder", GetItem<&CView::borderVertical>, SetItem<&CView::borderVertical>},
    {"view_hspeed", GetItem<&CView::speedHorizontal>, SetItem<&CView::speedHorizontal>},
    {"view_vspeed", GetItem<&CView::speedVertical>, SetItem<&CView::speedVertical>},
    {"view_object", GetItem<&CView::follow>, SetItem<&CView::follow>},
    {"mouse_x", [](CInstance*, int32_t, RValue& out) { out.SetReal(World().input.mouseX); return true; }, nullptr},
    {"mouse_y", [](CInstance*, int32_t, RValue& out) { out.SetReal(World().input.mouseY); return true; }, nullptr},
    {"mouse_button", [](CInstance*, int32_t, RValue& out) { out.SetReal(World().input.mouseButton); return true; },
     [](CInstance*, int32_t, const RValue& v) {
         // Written through Input_SetMouseButton rather than into World().input directly, while the
         // getter reads World().input; the same split holds for the three rows below.
         Input_SetMouseButton(ToInt(v));
         return true;
     }},
    {"mouse_lastbutton", [](CInstance*, int32_t, RValue& out) { out.SetReal(World().input.mouseLastButton); return true; },
     [](CInstance*, int32_t, const RValue& v) {
         Input_SetMouseLastButton(ToInt(v));
         return true;
     }},
    {"keyboard_key", [](CInstance*, int32_t, RValue& out) { out.SetReal(World().input.keyboardKey); return true; },
     [](CInstance*, int32_t, const RValue& v) {
         Input_SetKeyboardKey(ToInt(v));
         return true;
     }},
    {"keyboard_lastkey", [](CInstance*, int32_t, RValue& out) { out.SetReal(World().input.keyboardLastKey); return true; },
     [](CInstance*, int32_t, const RValue& v) {
         Input_SetKeyboardLastKey(ToInt(v));
         return true;
     }},
    {"keyboard_lastchar", [](CInstance*, int32_t, RValue& out) { out.SetString(World().input.keyboardLastChar); return true; },
     [](CInstance*, int32_t, const RValue& v) {
         // Only the first char is kept, so "abc" stores "a"; an empty string leaves the last
         // character unchanged.
         if (!v.Str().empty()) World().input.keyboardLastChar = std::string(v.Str().substr(0, 1));
         return true;
     }},
    {"keyboard_string", [](CInstance*, int32_t, RValue& out) { out.SetString(World().input.keyboardString); return true; },
     [](CInstance*, int32_t, const RValue& v) { World().input.keyboardString = std::string(v.Str()); return true; }},
    {"cursor_sprite", GetWorldInt<&RWorld::cursorSprite>, SetWorldInt<&RWorld::cursorSprite>},
    {"show_score", GetWorldBool<&RWorld::showScore>,
     [](CInstance*, int32_t, const RValue& v) {
         World().showScore = ToBool(v);
         // Unlike show_lives and show_health, this setter also raises showScoreSet, recording that
         // a script wrote show_score.
         World().showScoreSet = true;
         return true;
     }},
    {"show_lives", GetWorldBool<&RWorld::showLives>,
     [](CInstance*, int32_t, const RValue& v) { World().showLives = ToBool(v); return true; }},
    {"show_health", GetWorldBool<&RWorld::showHealth>,
     [](CInstance*, int32_t, const RValue& v) { World().showHealth = ToBool(v); return true; }},
    {"caption_score", GetWorldString<&RWorld::captionScore>, SetWorldString<&RWorld::captionScore>},
    {"caption_lives", GetWorldString<&RWorld::captionLives>, SetWorldString<&RWorld::captionLives>},
    {"caption_health", GetWorldString<&RWorld::captionHealth>, SetWorldString<&RWorld::captionHealth>},
    {"fps", GetWorldInt<&RWorld::fps>, nullptr},
    {"current_time", [](CInstance*, int32_t, RValue& out) {
         const auto& hook = World().milliseconds;
         // A milliseconds hook in World() replaces the clock. Otherwise the steady clock's
         // microseconds are divided by 1000, so 2,500,700 microseconds reads 2500, counted from
         // that clock's origin rather than from the calendar.
         const int64_t ms = hook ? hook() : platform::SteadyMicroseconds() / 1000;
         out.SetReal(double(ms));
         return true;
     }, nullptr},
    {"current_year", GetDate<&std::tm::tm_year, 1900>, nullptr},
    {"current_month", GetDate<&std::tm::tm_mon, 1>, nullptr},
    {"current_day", GetDate<&std::tm::tm_mday, 0>, nullptr},
    {"current_weekday", GetDate<&std::tm::tm_wday, 1>, nullptr},
    {"current_hour", GetDate<&std::tm::tm_hour, 0>, nullptr},
    {"current_minute", GetDate<&std::tm::tm_min, 0>, nullptr},
    {"current_second", GetDate<&std::tm::tm_sec, 0>, nullptr},
    {"event_type", [](CInstance*, int32_t, RValue& out) { return GetEventValue(&RErrorContext::eventType, out); }, nullptr},
    {"event_number", [](CInstance*, int32_t, RValue& out) { return GetEventValue(&RErrorContext::eventNumber, out); }, nullptr},
    {"event_object", [](CInstance*, int32_t, RValue& out) { return GetEventValue(&RErrorContext::eventObject, out); }, nullptr},
    {"event_action", [](CInstance*, int32_t, RValue& out) { return GetEventValue(&RErrorContext::eventAction, out); }, nullptr},
    {"secure_mode", GetWorldBool<&RWorld::secureMode>, nullptr},
    {"debug_mode", GetWorldBool<&RWorld::debugMode>, nullptr},

    // ---- instance variables ----
    {"x", GetReal<&CInstance::x>,
     [](CInstance* i, int32_t, const RValue& v) { if (i) i->SetPosition(v.Real(), i->y); return true; }},
    {"y", GetReal<&CInstance::y>,
     [](CInstance* i, int32_t, const RValue& v) { if (i) i->SetPosition(i->x, v.Real()); return true; }},
    {"xprevious", GetReal<&CInstance::xprevious>, SetReal<&CInstance::xprevious>},
    {"yprevious", GetReal<&CInstance::yprevious>, SetReal<&CInstance::yprevious>},
    {"xstart", GetReal<&CInstance::xstart>, SetReal<&CInstance::xstart>},
    {"ystart", GetReal<&CInstance::ystart>, SetReal<&CInstance::ystart>},
    {"hspeed", GetReal<&CInstance::hspeed>, CallReal<&CInstance::SetHspeed>},
    {"vspeed", GetReal<&CInstance::vspeed>, CallReal<&CInstance::SetVspeed>},
    {"direction", GetReal<&CInstance::direction>, CallReal<&CInstance::SetDirection>},
    {"speed", GetReal<&CInstance::speed>, CallReal<&CInstance::SetSpeed>},
    {"friction", GetReal<&CInstance::friction>, SetReal<&CInstance::friction>},
    {"gravity", GetReal<&CInstance::gravity>, SetReal<&CInstance::gravity>},
    {"gravity_direction", GetReal<&CInstance::gravity_direction>, SetReal<&CInstance::gravity_direction>},
    {"object_index", GetInt<&CInstance::object_index>, nullptr},
    {"id", GetInt<&CInstance::id>, nullptr},
    {"alarm", [](CInstance* i, int32_t index, RValue& out) { out.SetReal(i ? i->GetAlarm(index) : -1); return true; },
     [](CInstance* i, int32_t index, const RValue& v) { if (i) i->SetAlarm(index, ToInt(v)); return true; }},
    {"solid", GetBool<&CInstance::solid>, SetBool<&CInstance::solid>},
    {"visible", GetBool<&CInstance::visible>, SetBool<&CInstance::visible>},
    {"persistent", GetBool<&CInstance::persistent>, SetBool<&CInstance::persistent>},
    {"depth", GetReal<&CInstance::depth>, SetReal<&CInstance::depth>},
    {"bbox_left", GetInt<&CInstance::bbox_left>, nullptr},
    {"bbox_right", GetInt<&CInstance::bbox_right>, nullptr},
    {"bbox_top", GetInt<&CInstance::bbox_top>, nullptr},
    {"bbox_bottom", GetInt<&CInstance::bbox_bottom>, nullptr},
    {"sprite_index", GetInt<&CInstance::sprite_index>, CallInt<&CInstance::SetSprite>},
    {"image_index", GetReal<&CInstance::image_index>, SetReal<&CInstance::image_index>},
    {"image_single", [](CInstance* i, int32_t, RValue& out) {
         // Reads the frame only while animation is stopped, with image_speed exactly 0; any other
         // speed reads -1.
         out.SetReal(i && i->image_speed == 0 ? i->image_index : -1);
         return true;
     },
     [](CInstance* i, int32_t, const RValue& v) {
         if (!i) return true;
         // A negative value restarts animation at speed 1 and leaves image_index alone. Zero or
         // more fixes that frame and stops animation, so image_single = 3 gives image_index 3 and
         // image_speed 0.
         if (v.Real() < 0) {
             i->image_speed = 1;
         } else {
             i->image_index = v.Real();
             i->image_speed = 0;
         }
         return true;
     }},
    {"image_number", [](CInstance* i, int32_t, RValue& out) { out.SetReal(i ? i->ImageCount() : 0); return true; }, nullptr},
    {"sprite_width", [](CInstance* i, int32_t, RValue& out) {
         const CSprite* s = i ? GameSprite(i->sprite_index) : nullptr;
         // Scaled by the instance's image_xscale: a 32-pixel sprite at xscale 2 reads 64, and at
         // xscale -1 reads -32; no sprite reads 0.
         out.SetReal(s ? s->Width() * i->image_xscale : 0);
         return true;
     }, nullptr},
    {"sprite_height", [](CInstance* i, int32_t, RValue& out) {
         const CSprite* s = i ? GameSprite(i->sprite_index) : nullptr;
         // Height is scaled by image_yscale in the same way.
         out.SetReal(s ? s->Height() * i->image_yscale : 0);
         return true;
     }, nullptr},
    {"sprite_xoffset", [](CInstance* i, int32_t, RValue& out) {
         const CSprite* s = i ? GameSprite(i->sprite_index) : nullptr;
         // The origin is scaled the same way, so xOrigin 16 at xscale 2 reads 32.
         out.SetReal(s ? s->xOrigin * i->image_xscale : 0);
         return true;
     }, nullptr},
    {"sprite_yoffset", [](CInstance* i, int32_t, RValue& out) {
         const CSprite* s = i ? GameSprite(i->sprite_index) : nullptr;
         out.SetReal(s ? s->yOrigin * i->image_yscale : 0);
         return true;
     }, nullptr},
    {"image_xscale", GetReal<&CInstance::image_xscale>, CallReal<&CInstance::SetXScale>},
    {"image_yscale", GetReal<&CInstance::image_yscale>, CallReal<&CInstance::SetYScale>},
    {"image_angle", GetReal<&CInstance::image_angle>, CallReal<&CInstance::SetAngle>},
    {"image_alpha", GetReal<&CInstance::image_alpha>, SetReal<&CInstance::image_alpha>},
    {"image_blend", [](CInstance* i, int32_t, RValue& out) {
         // The int32 colour is reinterpreted as unsigned before widening, so a stored -1 reads
         // 4294967295 instead of a negative number.
         out.SetReal(i ? double(uint32_t(i->image_blend)) : 0);
         return true;
     }, SetInt<&CInstance::image_blend>},
    {"image_speed", GetReal<&CInstance::image_speed>, SetReal<&CInstance::image_speed>},
    {"mask_index", GetInt<&CInstance::mask_index>, CallInt<&CInstance::SetMask>},
    {"path_index", GetInt<&CInstance::path_index>, nullptr},
    {"path_position", GetReal<&CInstance::path_position>, CallReal<&CInstance::SetPathPosition>},
    {"path_positionprevious", GetReal<&CInstance::path_positionprevious>, CallReal<&CInstance::SetPathPositionPrevious>},
    {"path_speed", GetReal<&CInstance::path_speed>, SetReal<&CInstance::path_speed>},
    {"path_scale", GetReal<&CInstance::path_scale>, SetReal<&CInstance::path_scale>},
    {"path_orientation", GetReal<&CInstance::path_orientation>, SetReal<&CInstance::path_orientation>},
    {"path_endaction", GetInt<&CInstance::path_endaction>, SetInt<&CInstance::path_endaction>},
    {"timeline_index", GetInt<&CInstance::timeline_index>, SetInt<&CInstance::timeline_index>},
    {"timeline_position", GetReal<&CInstance::timeline_position>, SetReal<&CInstance::timeline_position>},
    {"timeline_speed", GetReal<&CInstance::timeline_speed>, SetReal<&CInstance::timeline_speed>},
    {"timeline_running", GetBool<&CInstance::timeline_running>, SetBool<&CInstance::timeline_running>},
    {"timeline_loop", GetBool<&CInstance::timeline_loop>, SetBool<&CInstance::timeline_loop>},
};
// clang-format on

} // namespace

void Variables_InstallWorld() {
    // RegisterBuiltInVariables runs before any access is attached; then each row's getter and
    // setter go to SetBuiltInAccess in table order.
    RegisterBuiltInVariables();
    for (const REntry& e : kEntries) SetBuiltInAccess(e.name, e.getter, e.setter);
}

} // namespace quarrow
