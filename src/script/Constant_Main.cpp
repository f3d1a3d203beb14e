/*
 * Holds the script constants in the script state as a list in order of definition, plus a map from
 * each name to its newest entry. Defining a name again appends rather than replaces, so lookups
 * see the latest value and the count includes shadowed entries. The built-in table is built once
 * on first use and copied into the state by InitConstants, which also drops every constant added
 * before. A user constant has its name trimmed and checked and its value text compiled. The code
 * is then run with the given instance as both self and other, and its result is stored under the
 * name.
 */
#include "script/Constant_Main.h"

#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"

#include <memory>
#include <vector>

namespace quarrow {

namespace {

std::vector<RBuiltInConstant> MakeBuiltInConstants();

} // namespace

// The index stored is that of the entry just pushed, so an earlier entry of the same name stays in
// the list but can no longer be found.
void AddConstant(CScriptState& state, std::string_view name, const RValue& value) {
    state.constants.push_back({std::string(name), value});
    state.latestConstant[std::string(name)] = state.constants.size() - 1;
}

void AddConstant(std::string_view name, const RValue& value) {
    AddConstant(ScriptState(), name, value);
}

// False leaves out unchanged.
bool FindConstant(std::string_view name, RValue& out) {
    const CScriptState& state = ScriptState();
    auto it = state.latestConstant.find(name);
    if (it == state.latestConstant.end()) return false;
    out = state.constants[it->second].value;
    return true;
}

namespace {

// The name trimmed and checked, the value compiled; null with the message otherwise.
std::unique_ptr<CCode> CompileConstant(std::string_view& name, std::string_view valueText,
                                       std::string& message) {
    // Any byte up to and including the space counts as blank, control characters included; bytes
    // above 127 do not, since the char is read as unsigned. The name is trimmed through the
    // reference, so a caller passing its own view sees the trimmed name.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    // A valid name is non-empty, starts with an ASCII letter or underscore and has only letters,
    // digits and underscores after that: "_speed2" passes, while "2speed" and "my-speed" fail.
    bool valid = !name.empty() && letter(name.front());
    for (char c : name) valid = valid && (letter(c) || (c >= '0' && c <= '9'));
    if (!valid) {
        message = "Constant name " + std::string(name) + "  is not valid.";
        return nullptr;
    }
    // A name that fails the check is never compiled; when compiling fails the code is dropped and
    // only the message is returned.
    auto code = std::make_unique<CCode>(valueText, true);
    if (!code->Compile()) {
        message = "Value for constant " + std::string(name) + "  is not valid.";
        return nullptr;
    }
    return code;
}

} // namespace

// Validates without running anything; the caller's name view comes back trimmed even when the
// check fails.
bool CheckConstant(std::string_view& name, std::string_view valueText, std::string& message) {
    return CompileConstant(name, valueText, message) != nullptr;
}

// The name is taken by value, so the trimmed copy is what gets stored. The value is computed once,
// here, and later lookups of the constant return that stored value rather than running the text
// again.
bool DefineConstant(std::string_view name, std::string_view valueText, CInstance* temporary,
                    std::string& message) {
    std::unique_ptr<CCode> code = CompileConstant(name, valueText, message);
    if (!code) return false;
    RValue value;
    ExecuteInScript(*code, temporary, temporary, value);
    AddConstant(name, value);
    return true;
}

// Counts every entry, including built-ins and names defined more than once.
int ConstantCount() {
    return int(ScriptState().constants.size());
}

// The static table is built by the first call and kept for the life of the program; later calls
// return a view of it.
std::span<const RBuiltInConstant> BuiltInConstants() {
    static const std::vector<RBuiltInConstant> table = MakeBuiltInConstants();
    return table;
}

void InitConstants() {
    InitConstants(ScriptState());
}

// Clearing both containers first means a re-initialised state holds only the built-ins, in table
// order, with no stale indexes left in the map.
void InitConstants(CScriptState& state) {
    state.constants.clear();
    state.latestConstant.clear();
    for (const RBuiltInConstant& c : BuiltInConstants()) AddConstant(state, c.name, c.value);
}

namespace {

// Both helpers read group when they run, so each entry takes the group set most recently before
// its call. AddRange names entries prefix plus number and counts the value up from the given
// start: ev_user from 0 to 15 starting at 10 gives ev_user0 = 10 through ev_user15 = 25.
std::vector<RBuiltInConstant> MakeBuiltInConstants() {
    std::vector<RBuiltInConstant> table;
    EConstantGroup group = EConstantGroup::Other;
    struct C {
        const char* name;
        double value;
    };
    auto add = [&](std::initializer_list<C> list) {
        for (const C& c : list) table.push_back({c.name, c.value, group});
    };
    auto AddRange = [&](std::string_view prefix, int first, int last, double value) {
        for (int i = first; i <= last; ++i)
            table.push_back({std::string(prefix) + std::to_string(i), value + (i - first), group});
    };
    add({{"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7}});
    add({{"true", 1}, {"false", 0}, {"pi", 3.141592653589793}});
    add({{"pr_pointlist", 1},
         {"pr_linelist", 2},
         {"pr_linestrip", 3},
         {"pr_trianglelist", 4},
         {"pr_trianglestrip", 5},
         {"pr_trianglefan", 6}});
    add({{"c_aqua", 16776960},
         {"c_black", 0},
         {"c_blue", 16711680},
         {"c_dkgray", 4210752},
         {"c_fuchsia", 16711935},
         {"c_gray", 8421504},
         {"c_green", 32768},
         {"c_lime", 65280},
         {"c_ltgray", 12632256},
         {"c_maroon", 128},
         {"c_navy", 8388608},
         {"c_olive", 32896},
         {"c_purple", 8388736},
         {"c_red", 255},
         {"c_silver", 12632256},
         {"c_teal", 8421376},
         {"c_white", 16777215},
         {"c_yellow", 65535},
         {"c_orange", 4235519}});
    add({{"bm_normal", 0},
         {"bm_add", 1},
         {"bm_max", 2},
         {"bm_subtract", 3},
         {"bm_zero", 1},
         {"bm_one", 2},
         {"bm_src_color", 3},
         {"bm_inv_src_color", 4},
         {"bm_src_alpha", 5},
         {"bm_inv_src_alpha", 6},
         {"bm_dest_alpha", 7},
         {"bm_inv_dest_alpha", 8},
         {"bm_dest_color", 9},
         {"bm_inv_dest_color", 10},
         {"bm_src_alpha_sat", 11}});
    add({{"se_none", 0},
         {"se_chorus", 1},
         {"se_echo", 2},
         {"se_flanger", 4},
         {"se_gargle", 8},
         {"se_reverb", 16},
         {"se_compressor", 32},
         {"se_equalizer", 64}});
    // Names may share a value, as fa_left and fa_top do; lookups go by name, so both resolve.
    add({{"fa_left", 0},
         {"fa_center", 1},
         {"fa_right", 2},
         {"fa_top", 0},
         {"fa_middle", 1},
         {"fa_bottom", 2}});
    add({{"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3}});
    // From here to the next assignment of group, entries belong to Keys.
    group = EConstantGroup::Keys;
    add({{"vk_nokey", 0},        {"vk_anykey", 1},    {"vk_enter", 13},   {"vk_return", 13},
         {"vk_shift", 16},       {"vk_control", 17},  {"vk_alt", 18},     {"vk_escape", 27},
         {"vk_space", 32},       {"vk_backspace", 8}, {"vk_tab", 9},      {"vk_pause", 19},
         {"vk_printscreen", 44}, {"vk_left", 37},     {"vk_right", 39},   {"vk_up", 38},
         {"vk_down", 40},        {"vk_home", 36},     {"vk_end", 35},     {"vk_delete", 46},
         {"vk_insert", 45},      {"vk_pageup", 33},   {"vk_pagedown", 34}});
    AddRange("vk_f", 1, 12, 112);
    AddRange("vk_numpad", 0, 9, 96);
    add({{"vk_divide", 111},
         {"vk_multiply", 106},
         {"vk_subtract", 109},
         {"vk_add", 107},
         {"vk_decimal", 110},
         {"vk_lshift", 160},
         {"vk_lcontrol", 162},
         {"vk_lalt", 164},
         {"vk_rshift", 161},
         {"vk_rcontrol", 163},
         {"vk_ralt", 165}});
    group = EConstantGroup::Other;
    add({{"ev_create", 0},
         {"ev_destroy", 1},
         {"ev_alarm", 2},
         {"ev_step", 3},
         {"ev_collision", 4},
         {"ev_keyboard", 5},
         {"ev_mouse", 6},
         {"ev_other", 7},
         {"ev_draw", 8},
         {"ev_keypress", 9},
         {"ev_keyrelease", 10},
         {"ev_trigger", 11}});
    // Mouse event entries, the joystick and global button ones among them, are grouped apart from
    // the other event kinds.
    group = EConstantGroup::MouseEvents;
    add({{"ev_left_button", 0},
         {"ev_right_button", 1},
         {"ev_middle_button", 2},
         {"ev_no_button", 3},
         {"ev_left_press", 4},
         {"ev_right_press", 5},
         {"ev_middle_press", 6},
         {"ev_left_release", 7},
         {"ev_right_release", 8},
         {"ev_middle_release", 9},
         {"ev_mouse_enter", 10},
         {"ev_mouse_leave", 11},
         {"ev_global_press", 12},
         {"ev_global_release", 13},
         {"ev_joystick1_left", 16},
         {"ev_joystick1_right", 17},
         {"ev_joystick1_up", 18},
         {"ev_joystick1_down", 19}});
    AddRange("ev_joystick1_button", 1, 8, 21);
    add({{"ev_joystick2_left", 31},
         {"ev_joystick2_right", 32},
         {"ev_joystick2_up", 33},
         {"ev_joystick2_down", 34}});
    AddRange("ev_joystick2_button", 1, 8, 36);
    add({{"ev_global_left_button", 50},
         {"ev_global_right_button", 51},
         {"ev_global_middle_button", 52},
         {"ev_global_left_press", 53},
         {"ev_global_right_press", 54},
         {"ev_global_middle_press", 55},
         {"ev_global_left_release", 56},
         {"ev_global_right_release", 57},
         {"ev_global_middle_release", 58},
         {"ev_mouse_wheel_up", 60},
         {"ev_mouse_wheel_down", 61}});
    // The user events continue this group, so ev_user0 follows ev_no_more_health in value.
    group = EConstantGroup::OtherEvents;
    add({{"ev_outside", 0},
         {"ev_boundary", 1},
         {"ev_game_start", 2},
         {"ev_game_end", 3},
         {"ev_room_start", 4},
         {"ev_room_end", 5},
         {"ev_no_more_lives", 6},
         {"ev_animation_end", 7},
         {"ev_end_of_path", 8},
         {"ev_no_more_health", 9}});
    AddRange("ev_user", 0, 15, 10);
    add({{"ev_close_button", 30}});
    // Everything after this returns to the general group.
    group = EConstantGroup::Other;
    add({{"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2}});
    add({{"ty_real", 0}, {"ty_string", 1}, {"dll_cdecl", 0}, {"dll_stdcall", 1}});
    add({{"fa_readonly", 1},
         {"fa_hidden", 2},
         {"fa_sysfile", 4},
         {"fa_volumeid", 8},
         {"fa_directory", 16},
         {"fa_archive", 32}});
    add({{"cr_default", 0},     {"cr_none", -1},       {"cr_arrow", -2},     {"cr_arrrow", -2},
         {"cr_cross", -3},      {"cr_beam", -4},       {"cr_size_nesw", -6}, {"cr_size_ns", -7},
         {"cr_size_nwse", -8},  {"cr_size_we", -9},    {"cr_uparrow", -10},  {"cr_hourglass", -11},
         {"cr_drag", -12},      {"cr_nodrop", -13},    {"cr_hsplit", -14},   {"cr_vsplit", -15},
         {"cr_multidrag", -16}, {"cr_sqlwait", -17},   {"cr_no", -18},       {"cr_appstart", -19},
         {"cr_help", -20},      {"cr_handpoint", -21}, {"cr_size_all", -22}});
    add({{"pt_shape_pixel", 0},
         {"pt_shape_disk", 1},
         {"pt_shape_square", 2},
         {"pt_shape_line", 3},
         {"pt_shape_star", 4},
         {"pt_shape_circle", 5},
         {"pt_shape_ring", 6},
         {"pt_shape_sphere", 7},
         {"pt_shape_flare", 8},
         {"pt_shape_spark", 9},
         {"pt_shape_explosion", 10},
         {"pt_shape_cloud", 11},
         {"pt_shape_smoke", 12},
         {"pt_shape_snow", 13}});
    add({{"ps_distr_linear", 0},
         {"ps_distr_gaussian", 1},
         {"ps_distr_invgaussian", 2},
         {"ps_shape_rectangle", 0},
         {"ps_shape_ellipse", 1},
         {"ps_shape_diamond", 2},
         {"ps_shape_line", 3},
         {"ps_force_constant", 0},
         {"ps_force_linear", 1},
         {"ps_force_quadratic", 2},
         {"ps_deflect_vertical", 0},
         {"ps_deflect_horizontal", 1},
         {"ps_change_all", 0},
         {"ps_change_shape", 1},
         {"ps_change_motion", 2}});
    add({{"ef_explosion", 0},
         {"ef_ring", 1},
         {"ef_ellipse", 2},
         {"ef_firework", 3},
         {"ef_smoke", 4},
         {"ef_smokeup", 5},
         {"ef_star", 6},
         {"ef_spark", 7},
         {"ef_flare", 8},
         {"ef_cloud", 9},
         {"ef_rain", 10},
         {"ef_snow", 11}});
    return table;
}

} // namespace

} // namespace quarrow
