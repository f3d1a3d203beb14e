/*
 * Fills a script state's table of built-in variables in one fixed sequence, so a variable's id is
 * its position in that sequence. Only the argument slots, argument_relative, the error pair and
 * quarrow_version get a getter here; every other name is registered without access routines, to be
 * given them later by name. The helpers in the anonymous namespace adapt the script state's
 * argument slots and error state to the getter and setter signature and ignore the instance
 * pointer. The no-argument overload fills the current state only when its table is still empty.
 */
#include "script/Variable_BuiltIn.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"

namespace quarrow {

namespace {

// Backs `argument[i]`: an index outside 0..kMaxArguments-1 falls back to slot 0 instead of
// failing, so argument[-3] reads argument0. The getter answers true for every index.
bool GetArgumentArray(CInstance*, int32_t index, RValue& out) {
    out = ArgumentSlots()[index >= 0 && index < kMaxArguments ? index : 0];
    return true;
}

// Writes use the same fallback, so an out-of-range index overwrites slot 0.
bool SetArgumentArray(CInstance*, int32_t index, const RValue& v) {
    ArgumentSlots()[index >= 0 && index < kMaxArguments ? index : 0] = v;
    return true;
}

// One instantiation per slot N gives argument0, argument1 and so on their own getter. The array
// index passed in is ignored, so argument3[5] reads slot 3.
template <int N> bool GetArgument(CInstance*, int32_t, RValue& out) {
    out = ArgumentSlots()[N];
    return true;
}

template <int N> bool SetArgument(CInstance*, int32_t, const RValue& v) {
    ArgumentSlots()[N] = v;
    return true;
}

// Read-only flag, exposed as the real 1 or 0.
bool GetArgumentRelative(CInstance*, int32_t, RValue& out) {
    out.SetReal(ArgumentRelative() ? 1 : 0);
    return true;
}

bool GetErrorOccurredVar(CInstance*, int32_t, RValue& out) {
    out.SetReal(ErrorOccurred() ? 1 : 0);
    return true;
}

// Any real of 0.5 or more sets the flag: 1 and 0.7 set it, while 0.4 and -1 clear it. A string
// value's real part reads 0, so assigning a string clears it.
bool SetErrorOccurredVar(CInstance*, int32_t, const RValue& v) {
    quarrow::SetErrorOccurred(v.Real() >= 0.5);
    return true;
}

bool GetErrorLastVar(CInstance*, int32_t, RValue& out) {
    out.SetString(ErrorLast());
    return true;
}

// A real's string part reads empty, so assigning a real stores an empty message.
bool SetErrorLastVar(CInstance*, int32_t, const RValue& v) {
    quarrow::SetErrorLast(v.Str());
    return true;
}

// A constant. It is registered with no setter and as not writable, so SetBuiltIn refuses
// assignments to it.
bool GetVersion(CInstance*, int32_t, RValue& out) {
    out.SetReal(800);
    return true;
}

// Expands over 0..kMaxArguments-1 at compile time and registers argument0, argument1 and so on in
// ascending order. Their ids therefore follow directly after that of `argument`, and all of them
// are writable.
template <int... N> void RegisterArguments(CScriptState& state, std::integer_sequence<int, N...>) {
    (RegisterVariable(state, "argument" + std::to_string(N), GetArgument<N>, SetArgument<N>, true),
     ...);
}

// A name and whether scripts may assign it. The getter and setter stay null until installed by
// name.
struct Name {
    const char* name;
    bool writable;
};

// Registers each name in list order with null access. Until routines are installed, GetBuiltIn
// answers a default RValue (the real 0) for these names and SetBuiltIn answers false.
void RegisterNames(CScriptState& state, std::initializer_list<Name> names) {
    for (const Name& n : names) RegisterVariable(state, n.name, nullptr, nullptr, n.writable);
}

} // namespace

// A second call finds the table filled and does nothing, so ids are never registered twice.
void RegisterBuiltInVariables() {
    if (BuiltInVariableCount() == 0) RegisterBuiltInVariables(ScriptState());
}

void RegisterBuiltInVariables(CScriptState& state) {
    // Ids are positions in the table, so registering onto a filled table would put every name at a
    // different id.
    QUARROW_CHECK(state.builtIns.empty());
    // Game-wide variables.
    RegisterVariable(state, "argument_relative", GetArgumentRelative, nullptr, false);
    // `argument` must come before argument0 and the rest. Moving any registration in this function
    // shifts the id of every name after it.
    RegisterVariable(state, "argument", GetArgumentArray, SetArgumentArray, true);
    RegisterArguments(state, std::make_integer_sequence<int, kMaxArguments>());
    RegisterNames(state, {{"room", true},
                          {"room_first", false},
                          {"room_last", false},
                          {"transition_kind", true},
                          {"transition_steps", true},
                          {"score", true},
                          {"lives", true},
                          {"health", true},
                          {"game_id", false},
                          {"working_directory", false},
                          {"temp_directory", false},
                          {"program_directory", false},
                          {"instance_count", false},
                          {"instance_id", false},
                          {"room_width", false},
                          {"room_height", false},
                          {"room_caption", true},
                          {"room_speed", true},
                          {"room_persistent", true},
                          {"background_color", true},
                          {"background_showcolor", true},
                          {"background_visible", true},
                          {"background_foreground", true},
                          {"background_index", true},
                          {"background_x", true},
                          {"background_y", true},
                          {"background_width", false},
                          {"background_height", false},
                          {"background_htiled", true},
                          {"background_vtiled", true},
                          {"background_xscale", true},
                          {"background_yscale", true},
                          {"background_hspeed", true},
                          {"background_vspeed", true},
                          {"background_blend", true},
                          {"background_alpha", true},
                          {"view_enabled", true},
                          {"view_current", false},
                          {"view_visible", true},
                          {"view_xview", true},
                          {"view_yview", true},
                          {"view_wview", true},
                          {"view_hview", true},
                          {"view_xport", true},
                          {"view_yport", true},
                          {"view_wport", true},
                          {"view_hport", true},
                          {"view_angle", true},
                          {"view_hborder", true},
                          {"view_vborder", true},
                          {"view_hspeed", true},
                          {"view_vspeed", true},
                          {"view_object", true},
                          {"mouse_x", false},
                          {"mouse_y", false},
                          {"mouse_button", true},
                          {"mouse_lastbutton", true},
                          {"keyboard_key", true},
                          {"keyboard_lastkey", true},
                          {"keyboard_lastchar", true},
                          {"keyboard_string", true},
                          {"cursor_sprite", true},
                          {"show_score", true},
                          {"show_lives", true},
                          {"show_health", true},
                          {"caption_score", true},
                          {"caption_lives", true},
                          {"caption_health", true},
                          {"fps", false},
                          {"current_time", false},
                          {"current_year", false},
                          {"current_month", false},
                          {"current_day", false},
                          {"current_weekday", false},
                          {"current_hour", false},
                          {"current_minute", false},
                          {"current_second", false},
                          {"event_type", false},
                          {"event_number", false},
                          {"event_object", false},
                          {"event_action", false},
                          {"secure_mode", false},
                          {"debug_mode", false}});
    // These come after the game-wide names, so their ids follow them. Unlike those names, they
    // work without routines being installed later.
    RegisterVariable(state, "error_occurred", GetErrorOccurredVar, SetErrorOccurredVar, true);
    RegisterVariable(state, "error_last", GetErrorLastVar, SetErrorLastVar, true);
    RegisterVariable(state, "quarrow_version", GetVersion, nullptr, false);
    // Instance variables.
    RegisterNames(state, {{"x", true},
                          {"y", true},
                          {"xprevious", true},
                          {"yprevious", true},
                          {"xstart", true},
                          {"ystart", true},
                          {"hspeed", true},
                          {"vspeed", true},
                          {"direction", true},
                          {"speed", true},
                          {"friction", true},
                          {"gravity", true},
                          {"gravity_direction", true},
                          {"object_index", false},
                          {"id", false},
                          {"alarm", true},
                          {"solid", true},
                          {"visible", true},
                          {"persistent", true},
                          {"depth", true},
                          {"bbox_left", false},
                          {"bbox_right", false},
                          {"bbox_top", false},
                          {"bbox_bottom", false},
                          {"sprite_index", true},
                          {"image_index", true},
                          {"image_single", true},
                          {"image_number", false},
                          {"sprite_width", false},
                          {"sprite_height", false},
                          {"sprite_xoffset", false},
                          {"sprite_yoffset", false},
                          {"image_xscale", true},
                          {"image_yscale", true},
                          {"image_angle", true},
                          {"image_alpha", true},
                          {"image_blend", true},
                          {"image_speed", true},
                          {"mask_index", true},
                          {"path_index", false},
                          {"path_position", true},
                          {"path_positionprevious", true},
                          {"path_speed", true},
                          {"path_scale", true},
                          {"path_orientation", true},
                          {"path_endaction", true},
                          {"timeline_index", true},
                          {"timeline_position", true},
                          {"timeline_speed", true},
                          {"timeline_running", true},
                          {"timeline_loop", true}});
}

} // namespace quarrow
