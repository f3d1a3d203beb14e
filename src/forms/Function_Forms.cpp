/*
 * Implements the script functions for message boxes, questions, text and number input, menus,
 * highscores, splash screens, the game information and the clipboard, plus action variants of
 * some. They are grouped into three name tables that the getters at the end expose. The setters
 * write into the message, highscore and splash settings of the current CForms, which the dialogs
 * read when they show. Most show functions call their dialog and then clear the world's input.
 * Arguments are read through ArgInt, ArgReal, ArgColour, ArgFlag and Str, and problems are
 * reported through ReportRuntimeError.
 */
#include "forms/Function_Forms.h"

#include "data/Background_Class.h"
#include "data/Game_Path.h"
#include "data/Sprite_Class.h"
#include "data/Text_Encoding.h"
#include "forms/Forms_State.h"
#include "forms/Highscore_Main.h"
#include "forms/Menu_Form.h"
#include "forms/Message_Form.h"
#include "forms/Splash_Main.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Process.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "script/Function_Misc.h"
#include "system/System_State.h"
#include "world/IO_Main.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace quarrow {

namespace {

// Text for a dialog: a string as it is, a real as `string` writes it.
std::string Text(const RValue* a, int i) {
    // Index i must exist in a; there is no bounds check.
    return DebugMessageText(a[i]);
}

void ClearInput() {
    // Without a world there is no input to clear.
    if (CurrentWorld()) Input_ClearAll();
}

// A screen position in drawing-region coordinates; without a display, as it stands.
void ToRegion(int32_t sx, int32_t sy, int32_t& x, int32_t& y) {
    x = sx;
    y = sy;
    // Without graphics, the screen position is returned unchanged.
    if (CurrentGraphics()) Window_ToRegion(sx, sy, x, y);
}

void MouseInRegion(int32_t& x, int32_t& y) {
    int32_t sx = 0, sy = 0;
    // Without graphics, the mouse counts as being at 0,0.
    if (CurrentGraphics()) Window_Platform().MousePosition(sx, sy);
    ToRegion(sx, sy, x, y);
}

int32_t Ask(std::string_view text, const std::array<std::string, 3>& captions) {
    const int32_t r = Message_Show(text, captions);
    ClearInput();
    return r;
}

std::string AskText(std::string_view text, std::string_view def) {
    std::string r = Message_Input(text, def);
    ClearInput();
    return r;
}

// ---- messages, questions, input, menus ----

void F_show_message(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // Only the middle caption is set, so a single OK button shows; the result is always 0.
    Ask(Text(a, 0), {"", "OK", ""});
    r.SetReal(0);
}

void F_show_question(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // An answer of 1 from Message_Show gives 1, and any other answer gives 0.
    r.SetReal(Ask(Text(a, 0), {"Yes", "", "No"}) == 1 ? 1 : 0);
}

void F_show_message_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The three captions come from arguments 1 to 3, and Message_Show's answer is returned as it
    // is.
    r.SetReal(Ask(Text(a, 0), {Text(a, 1), Text(a, 2), Text(a, 3)}));
}

void F_get_integer(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The default is offered in the box as decimal text and is also returned when the answer is
    // not a number. With default 5, "abc" gives 5 and " +7 " gives 7.
    const int32_t def = ArgInt(a, 1);
    const std::string answer = AskText(Text(a, 0), std::to_string(def));
    r.SetReal(Answer_Integer(answer).value_or(def));
}

void F_get_string(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The typed text is returned as it is, without trimming.
    r.SetString(AskText(Text(a, 0), Text(a, 1)));
}

void MenuResult(RValue& r, int32_t chosen, const RValue& def) {
    // A negative result from Menu_Show returns the default argument exactly as given, string or
    // real.
    if (chosen < 0)
        r = def;
    else
        r.SetReal(chosen);
}

void F_show_menu(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    int32_t x = 0, y = 0;
    // The menu opens at the mouse position, in region coordinates.
    MouseInRegion(x, y);
    const int32_t chosen = Menu_Show(x, y, Text(a, 0));
    ClearInput();
    MenuResult(r, chosen, a[1]);
}

void F_show_menu_pos(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    int32_t x = 0, y = 0;
    // The script's position is a screen position and is converted the same way the mouse position
    // is.
    ToRegion(ArgInt(a, 0), ArgInt(a, 1), x, y);
    const int32_t chosen = Menu_Show(x, y, Text(a, 2));
    ClearInput();
    MenuResult(r, chosen, a[3]);
}

// ---- the message box's settings ----

RMessageSettings& Message() {
    return Forms().message;
}

void F_message_background(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t back = ArgInt(a, 0);
    // An unknown background is reported, and the old setting stays.
    if (!GameBackground(back)) {
        ReportRuntimeError("Trying to set a non-existing message background", false);
        return;
    }
    Message().background = back;
}

void F_message_button(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t spr = ArgInt(a, 0);
    if (!GameSprite(spr)) {
        ReportRuntimeError("Trying to set a non-existing message button", false);
        return;
    }
    Message().buttonSprite = spr;
}

void F_message_alpha(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const double alpha = ArgReal(a, 0);
    // Maps 0 to 1 onto 0 to 255, rounding to nearest and clamping. For example, 0.5 gives 127.5,
    // which rounds to 128; 2 gives 255, -1 gives 0 and NaN gives 0.
    Message().alpha =
        std::isnan(alpha) ? 0 : int32_t(std::clamp(std::nearbyint(alpha * 255), 0.0, 255.0));
}

void F_message_caption(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Message().captionShown = ArgFlag(a, 0);
    // The caption is stored even when captionShown is false.
    Message().caption = std::string(a[1].Str());
}

void F_message_position(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Message().x = ArgInt(a, 0);
    Message().y = ArgInt(a, 1);
}

void F_message_size(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Message().width = ArgInt(a, 0);
    Message().height = ArgInt(a, 1);
}

// Name always; size and colour when not negative; a style of 0 to 3, else the old one.
void SetFont(RFormFont& f, const RValue* a) {
    f.name = std::string(a[0].Str());
    // A negative size keeps the old one: with a size of -1, a text font stays at 12.
    if (const int32_t size = ArgInt(a, 1); size >= 0) f.size = size;
    // The sign test uses the raw integer, and the colour kept is only its low 24 bits.
    if (const int32_t colour = ArgColour(a, 2); ArgInt(a, 2) >= 0) f.color = colour & 0xFFFFFF;
    // A style outside 0 to 3 keeps the old style.
    if (const int32_t style = ArgInt(a, 3); style >= 0 && style <= 3) f.style = style;
}

void F_message_text_font(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetFont(Message().textFont, a);
}
void F_message_button_font(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetFont(Message().buttonFont, a);
}
void F_message_input_font(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetFont(Message().inputFont, a);
}
void F_message_mouse_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Message().mouseColor = ArgColour(a, 0) & 0xFFFFFF;
}
void F_message_input_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Message().inputColor = ArgColour(a, 0) & 0xFFFFFF;
}

// ---- highscores ----

RHighscoreSettings& Scores() {
    return Forms().highscore;
}

void ShowScores(int32_t score) {
    Highscore_Show(score);
    ClearInput();
}

void F_highscore_show(CInstance*, CInstance*, int, RValue&, RValue* a) {
    ShowScores(ArgInt(a, 0));
}

void F_highscore_show_ext(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RHighscoreSettings& s = Scores();
    // These settings stay in force after this call, so later highscore_show calls use them too.
    s.background = ArgInt(a, 1);
    s.border = ArgFlag(a, 2);
    s.newColor = ArgColour(a, 3);
    s.otherColor = ArgColour(a, 4);
    s.fontName = std::string(a[5].Str());
    s.fontSize = ArgInt(a, 6);
    ShowScores(ArgInt(a, 0));
}

void F_highscore_set_background(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Scores().background = ArgInt(a, 0);
}
void F_highscore_set_border(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Scores().border = ArgFlag(a, 0);
}
void F_highscore_set_font(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RHighscoreSettings& s = Scores();
    s.fontName = std::string(a[0].Str());
    s.fontSize = ArgInt(a, 1);
    // A style outside 0 to 3 keeps the old one, while the name and size still change.
    if (const int32_t style = ArgInt(a, 2); style >= 0 && style <= 3) s.fontStyle = style;
}
void F_highscore_set_colors(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RHighscoreSettings& s = Scores();
    s.windowColor = ArgColour(a, 0);
    s.newColor = ArgColour(a, 1);
    s.otherColor = ArgColour(a, 2);
}
void F_highscore_set_strings(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RHighscoreSettings& s = Scores();
    s.caption = std::string(a[0].Str());
    s.nobody = std::string(a[1].Str());
    s.closeText = std::string(a[2].Str());
}
void F_highscore_clear(CInstance*, CInstance*, int, RValue&, RValue*) {
    Highscore_Clear();
}
void F_highscore_add(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Highscore_Add(Text(a, 0), ArgInt(a, 1));
}
void F_highscore_add_current(CInstance*, CInstance*, int, RValue&, RValue*) {
    const int32_t score = World().score;
    // Only a score above the value read at kHighscorePlaces asks for a name; an equal score is not
    // entered.
    if (score <= Highscore_Read(kHighscorePlaces).value) return;
    const std::string name = Message_Input(
        "You reached a place in the highscore table.\rPlease provide your name.", "player");
    Highscore_Add(name, score);
    // Input is cleared only after both the name box and the add.
    ClearInput();
}
void F_highscore_value(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Highscore_Read(ArgInt(a, 0)).value);
}
void F_highscore_name(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetString(Highscore_Read(ArgInt(a, 0)).name);
}
void F_draw_highscore(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Highscore_Draw(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3));
}

// ---- splash screens and the game information ----

RSplashSettings& Splash() {
    return Forms().splash;
}

void F_splash_set_main(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().main = ArgFlag(a, 0);
}
void F_splash_set_scale(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Stored as given; 0 or less means the splash is fitted.
    Splash().scale = ArgReal(a, 0);
}
void F_splash_set_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().color = ArgColour(a, 0) & 0xFFFFFF;
}
void F_splash_set_fullscreen(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Only a positive integer turns full screen on; 0 and negative values turn it off.
    Splash().fullscreen = ArgInt(a, 0) > 0;
}
void F_splash_set_border(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().border = ArgFlag(a, 0);
}
void F_splash_set_caption(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().caption = Text(a, 0);
}
void F_splash_set_top(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().top = ArgFlag(a, 0);
}
void F_splash_set_interrupt(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().interrupt = ArgFlag(a, 0);
}
void F_splash_set_cursor(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().cursor = ArgFlag(a, 0);
}
void F_splash_set_position(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().x = ArgInt(a, 0);
    Splash().y = ArgInt(a, 1);
}
void F_splash_set_size(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().width = ArgInt(a, 0);
    Splash().height = ArgInt(a, 1);
}
void F_splash_set_adapt(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().adapt = ArgFlag(a, 0);
}
void F_splash_set_stop_key(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().stopKey = ArgFlag(a, 0);
}
void F_splash_set_stop_mouse(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().stopMouse = ArgFlag(a, 0);
}
void F_splash_set_close_button(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Splash().closeButton = ArgFlag(a, 0);
}

// Shows a splash of the file, reporting its failure; then the input is cleared.
void ShowSplash(const RValue& name, int32_t delay,
                bool (*show)(const std::string&, int32_t, std::string&), const char* missing) {
    // When the name does not resolve to a path for reading, show is never called and the
    // missing-file message is reported.
    const std::optional<std::string> path = GameHostPath(name.Str(), platform::EPathUse::Reading);
    // The default message goes into error, where show can replace it before it fails.
    std::string error = missing;
    if (!path || !show(*path, delay, error)) ReportRuntimeError(error, false);
    // Input is cleared even when the splash failed.
    ClearInput();
}

void ShowImage(const RValue& name, int32_t delay) {
    ShowSplash(name, delay, Splash_ShowImage, "Image file not found.");
}
void ShowText(const RValue& name, int32_t delay) {
    ShowSplash(name, delay, Splash_ShowText, "Text file not found.");
}

void F_splash_show_image(CInstance*, CInstance*, int, RValue&, RValue* a) {
    ShowImage(a[0], ArgInt(a, 1));
}
void F_splash_show_text(CInstance*, CInstance*, int, RValue&, RValue* a) {
    ShowText(a[0], ArgInt(a, 1));
}
// Full screen, and so not in the game window; both stay so for later splashes.
void SetFull(const RValue* a, int i) {
    Splash().fullscreen = ArgFlag(a, i);
    // main is always the opposite of fullscreen here, so full screen off means the game window.
    Splash().main = !Splash().fullscreen;
}
void F_show_image(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 1 sets full screen and argument 2 is the delay.
    SetFull(a, 1);
    ShowImage(a[0], ArgInt(a, 2));
}
void F_show_text(CInstance*, CInstance*, int, RValue&, RValue* a) {
    SetFull(a, 1);
    // Argument 2 is the colour, kept as 24 bits, and argument 3 is the delay.
    Splash().color = ArgColour(a, 2) & 0xFFFFFF;
    ShowText(a[0], ArgInt(a, 3));
}
void F_show_info(CInstance*, CInstance*, int, RValue&, RValue*) {
    Info_Show();
    ClearInput();
}
void F_load_info(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::optional<std::string> path = GameHostPath(a[0].Str(), platform::EPathUse::Reading);
    // A name that does not resolve leaves the text unchanged, with no error reported.
    if (!path) return;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(*path, ec);
    // Read errors, and files too large to hold, leave the text as it was.
    if (ec || size > kRtfMaxInput) return;
    std::ifstream in(*path, std::ios::binary);
    // Sized to the whole file so that one read fills it.
    std::vector<uint8_t> bytes(size_t(size), 0);
    // A failed read of a non-empty file returns early. A zero-size file always sets an empty text.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)) && size > 0) return;
    // Held by the current CForms, so the text lasts until that object is destroyed.
    Forms().infoText = std::move(bytes);
}

// Script names mapped to their handlers; FormFunctions returns this table.
constexpr RFunctionImpl kFunctions[] = {
    {"draw_highscore", F_draw_highscore},
    {"get_integer", F_get_integer},
    {"get_string", F_get_string},
    {"highscore_add", F_highscore_add},
    {"highscore_add_current", F_highscore_add_current},
    {"highscore_clear", F_highscore_clear},
    {"highscore_name", F_highscore_name},
    {"highscore_set_background", F_highscore_set_background},
    {"highscore_set_border", F_highscore_set_border},
    {"highscore_set_colors", F_highscore_set_colors},
    {"highscore_set_font", F_highscore_set_font},
    {"highscore_set_strings", F_highscore_set_strings},
    {"highscore_show", F_highscore_show},
    {"highscore_show_ext", F_highscore_show_ext},
    {"highscore_value", F_highscore_value},
    {"message_alpha", F_message_alpha},
    {"message_background", F_message_background},
    {"message_button", F_message_button},
    {"message_button_font", F_message_button_font},
    {"message_caption", F_message_caption},
    {"message_input_color", F_message_input_color},
    {"message_input_font", F_message_input_font},
    {"message_mouse_color", F_message_mouse_color},
    {"message_position", F_message_position},
    {"message_size", F_message_size},
    {"message_text_font", F_message_text_font},
    {"show_menu", F_show_menu},
    {"show_menu_pos", F_show_menu_pos},
    {"show_message", F_show_message},
    {"show_message_ext", F_show_message_ext},
    {"show_question", F_show_question},
    {"load_info", F_load_info},
    {"show_image", F_show_image},
    {"show_info", F_show_info},
    {"show_text", F_show_text},
    {"splash_set_adapt", F_splash_set_adapt},
    {"splash_set_border", F_splash_set_border},
    {"splash_set_caption", F_splash_set_caption},
    {"splash_set_close_button", F_splash_set_close_button},
    {"splash_set_color", F_splash_set_color},
    {"splash_set_cursor", F_splash_set_cursor},
    {"splash_set_fullscreen", F_splash_set_fullscreen},
    {"splash_set_interrupt", F_splash_set_interrupt},
    {"splash_set_main", F_splash_set_main},
    {"splash_set_position", F_splash_set_position},
    {"splash_set_scale", F_splash_set_scale},
    {"splash_set_size", F_splash_set_size},
    {"splash_set_stop_key", F_splash_set_stop_key},
    {"splash_set_stop_mouse", F_splash_set_stop_mouse},
    {"splash_set_top", F_splash_set_top},
    {"splash_show_image", F_splash_show_image},
    {"splash_show_text", F_splash_show_text},
};

// ---- the clipboard: the desktop's, or without one the dialogs' own ----

void F_clipboard_set_text(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CForms& f = Forms();
    const std::string text(a[0].Str());
    // With a desktop clipboard the Windows-1252 text is sent as UTF-8; without one the bytes are
    // kept unchanged.
    if (f.host.setClipboard)
        f.host.setClipboard(Windows1252ToUtf8(text));
    else
        f.clipboard = text;
}

void F_clipboard_get_text(CInstance*, CInstance*, int, RValue& r, RValue*) {
    CForms& f = Forms();
    // Without a getter the dialogs' own clipboard is read, even when the host has a setter.
    if (!f.host.getClipboard) {
        r.SetString(f.clipboard);
        return;
    }
    std::string bytes;
    // Converted back to Windows-1252, so scripts get bytes in the same encoding they store.
    Utf8ToWindows1252(f.host.getClipboard(), bytes);
    r.SetString(bytes);
}

void F_clipboard_has_text(CInstance*, CInstance*, int, RValue& r, RValue*) {
    CForms& f = Forms();
    // Uses the host's test when it has one, otherwise whether the own clipboard is non-empty.
    r.SetReal(f.host.hasClipboard ? f.host.hasClipboard() : !f.clipboard.empty());
}

constexpr RFunctionImpl kMiscFunctions[] = {
    {"clipboard_get_text", F_clipboard_get_text},
    {"clipboard_has_text", F_clipboard_has_text},
    {"clipboard_set_text", F_clipboard_set_text},
};

// ---- actions ----

void F_action_message(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The same box as show_message, but the return value is left untouched.
    Ask(Text(a, 0), {"", "OK", ""});
}

void F_action_if_question(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Ask(Text(a, 0), {"Yes", "", "No"}) == 1 ? 1 : 0);
}

// The action's font text: name, size, colour, then the flags bold, italic, underline and
// strike-out, each "1" to set.
void ActionFont(RHighscoreSettings& s, std::string_view text) {
    // Splits at every comma; parts starts with one entry, so an empty text gives one empty part.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // Padded to at least five parts, so missing fields read as empty: "Arial,12" gives size 12 and
    // style 0.
    parts.resize(std::max<size_t>(parts.size(), 5));
    s.fontName = parts[0];
    // A size that is not a number becomes 0.
    s.fontSize = Answer_Integer(parts[1]).value_or(0);
    // Part 2, the colour, is not read. Parts 3 and 4 add bold 1 and italic 2, so "Arial,12,0,1,1"
    // gives style 3.
    s.fontStyle = (parts[3] == "1" ? 1 : 0) | (parts[4] == "1" ? 2 : 0);
}

void F_action_highscore_show(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RHighscoreSettings& s = Scores();
    s.background = ArgInt(a, 0);
    // Only exactly 1 turns the border on.
    s.border = ArgInt(a, 1) == 1;
    s.newColor = ArgColour(a, 2);
    s.otherColor = ArgColour(a, 3);
    ActionFont(s, a[4].Str());
    // Shows the table with the world's current score.
    ShowScores(World().score);
}

void F_action_highscore_clear(CInstance*, CInstance*, int, RValue&, RValue*) {
    Highscore_Clear();
}

void F_action_webpage(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Secure mode refuses before any program is started.
    if (World().secureMode) {
        ReportRuntimeError("In secure mode you cannot open webpages.", false);
        return;
    }
    // A negative process id counts as failure.
    const pid_t pid = platform::OpenWithDesktop(Windows1252ToUtf8(a[0].Str()));
    if (pid < 0) {
        ReportRuntimeError("Failed to open the webpage.", false);
        return;
    }
    // Reaped with the other started programs.
    RFileState& f = System().files;
    // Ended processes are dropped before the new id is added, so the list holds only ones still
    // running when it was checked.
    f.started = platform::ReapEnded(f.started);
    f.started.push_back(pid);
}

void F_action_show_info(CInstance*, CInstance*, int, RValue&, RValue*) {
    Info_Show();
    ClearInput();
}
void F_action_splash_image(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Action splashes always use a delay of 0.
    ShowImage(a[0], 0);
}
void F_action_splash_text(CInstance*, CInstance*, int, RValue&, RValue* a) {
    ShowText(a[0], 0);
}
// caption, where (0 game window, 1 own window, 2 full screen), close button, stop key and
// stop mouse (each 0 for on).
void F_action_splash_settings(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RSplashSettings& s = Splash();
    s.caption = Text(a, 0);
    // A where of 2 sets full screen and 0 the game window; 1 clears both flags.
    s.fullscreen = ArgInt(a, 1) == 2;
    s.main = ArgInt(a, 1) == 0;
    // Each of these flags is on when its argument is 0, so 1 turns it off.
    s.closeButton = ArgInt(a, 2) == 0;
    s.stopKey = ArgInt(a, 3) == 0;
    s.stopMouse = ArgInt(a, 4) == 0;
}

constexpr RFunctionImpl kActionFunctions[] = {
    {"action_highscore_clear", F_action_highscore_clear},
    {"action_highscore_show", F_action_highscore_show},
    {"action_if_question", F_action_if_question},
    {"action_message", F_action_message},
    {"action_show_info", F_action_show_info},
    {"action_splash_image", F_action_splash_image},
    {"action_splash_settings", F_action_splash_settings},
    {"action_splash_text", F_action_splash_text},
    {"action_webpage", F_action_webpage},
};

} // namespace

// Returns a span over a constant table that lives for the whole program.
std::span<const RFunctionImpl> FormFunctions() {
    return kFunctions;
}

std::span<const RFunctionImpl> FormMiscFunctions() {
    return kMiscFunctions;
}

std::span<const RFunctionImpl> FormActionFunctions() {
    return kActionFunctions;
}

} // namespace quarrow
