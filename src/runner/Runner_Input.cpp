/*
 * Reads, writes and replays input scripts, and records a run's input in the same syntax. A script
 * has one event per line: a step, an event name and its arguments. InputScript_Parse turns the
 * text into lines sorted by step, and InputScript_Format writes the same syntax back, so a record
 * can be replayed. CInputSession ties this to a run: Open creates the record file and the
 * joysticks, and Install points the world's input at the window and joysticks. Install also wraps
 * every window event so it is recorded before the game sees it, and wraps processMessages so
 * scripted events due by the next step are posted first. Uninstall must run before the window or
 * world goes away, and the destructor calls it as well.
 */
#include "runner/Runner_Input.h"

#include "data/Text_Encoding.h"
#include "platform/Platform_Joystick.h"
#include "script/Constant_Main.h"
#include "world/IO_Main.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <sstream>

namespace quarrow {

using platform::EInputEvent;
using platform::RInputEvent;

namespace {

struct REventName {
    const char* name;
    EInputEvent kind;
};
// Used in both directions: parsing looks up by name and formatting by kind. A new event kind needs
// an entry here and arms in ParseEvent's two switches and in InputScript_Format.
constexpr REventName kEvents[] = {
    {"key-down", EInputEvent::KeyDown},
    {"key-up", EInputEvent::KeyUp},
    {"text", EInputEvent::Text},
    {"mouse-move", EInputEvent::MouseMove},
    {"button-down", EInputEvent::ButtonDown},
    {"button-up", EInputEvent::ButtonUp},
    {"wheel", EInputEvent::Wheel},
    {"close", EInputEvent::Close},
    {"focus", EInputEvent::Focus},
    {"joystick-axis", EInputEvent::JoystickAxis},
    {"joystick-button", EInputEvent::JoystickButton},
    {"joystick-release", EInputEvent::JoystickRelease},
    {"joystick-pov", EInputEvent::JoystickPov},
};
// The index is the button code: "left" is 1, "right" 2 and "middle" 3. The empty first slot
// matches no word, so no word gives code 0.
constexpr const char* kButtons[] = {"", "left", "right", "middle"};
// Axis names by index, 0 to 5; parsing and formatting both use this order.
constexpr const char* kAxes[] = {"x", "y", "z", "r", "u", "v"};

// The whole text must be a number: "12x" and "" fail, and "+5" fails too because from_chars takes
// no plus sign.
bool ParseNumber(std::string_view text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// A key as one letter or digit, by its constant name, or by its code (a single digit is the
// digit's key: codes below 10 are written with a leading 0).
bool ParseKey(std::string_view word, int32_t& key) {
    // A single letter is uppercased, so "a" and "A" both give key 65.
    if (word.size() == 1) {
        const char c = word[0];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            key = c;
        else if (c >= 'a' && c <= 'z')
            key = c - 'a' + 'A';
        else
            return false;
        return true;
    }
    int64_t n = 0;
    // Numeric codes must lie from 0 to 255. "7" is taken above as the digit key (code 55), while
    // "07" is code 7.
    if (ParseNumber(word, n)) {
        if (n < 0 || n > 255) return false;
        key = int32_t(n);
        return true;
    }
    // Any other word must name a constant of the Keys group.
    for (const RBuiltInConstant& c : BuiltInConstants()) {
        if (c.group == EConstantGroup::Keys && c.name == word) {
            key = int32_t(c.value);
            return true;
        }
    }
    return false;
}

// The name a record writes for a key: its constant, its letter or digit, else its code.
std::string KeyName(int32_t key) {
    // Letters and digits first, then a Keys constant other than vk_nokey and vk_anykey, else the
    // number. Codes 0 to 9 get a leading zero so ParseKey does not read them back as digit keys;
    // code 5 becomes "05".
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
    for (const RBuiltInConstant& c : BuiltInConstants())
        if (c.group == EConstantGroup::Keys && c.value == key && c.name != "vk_nokey" &&
            c.name != "vk_anykey")
            return c.name;
    return (key >= 0 && key < 10 ? "0" : "") + std::to_string(key);
}

// Splits a line into words; a quoted word keeps its quotes and its escapes as written.
// False with `error` set on an unterminated quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    // Blanks are space, tab and carriage return, so files with CRLF line ends parse. A '#' that
    // starts a word ends the line as a comment; one inside an unquoted word is kept.
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            word.push_back('"');
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                // A backslash takes the next character with it, so \" does not close the word.
                // Unquote checks which escapes are allowed.
                if (d == '\\' && i < line.size()) {
                    word.push_back(d);
                    word.push_back(line[i++]);
                    continue;
                }
                word.push_back(d);
                if (d == '"') {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                error = "the text has no closing quote";
                return false;
            }
            // A closing quote must be followed by a blank, a '#' or the end of the line; "a"b is
            // rejected.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                line[i] != '#') {
                error = "a blank must follow the closing quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word.push_back(line[i++]);
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool Unquote(const std::string& word, std::string& text, std::string& error) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
        error = "the text must be in double quotes";
        return false;
    }
    text.clear();
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        char c = word[i];
        if (c == '\\') {
            c = word[++i];
            if (c != '"' && c != '\\') {
                error = std::string("unknown escape \\") + c + " (only \\\" and \\\\)";
                return false;
            }
        }
        text.push_back(c);
    }
    std::string ignored;
    EncodingError e;
    if (!Utf8ToWindows1252(text, ignored, &e) && e.invalidUtf8) {
        error = "the text is not UTF-8";
        return false;
    }
    return true;
}

// w[0] is the step and w[1] the event name; the caller guarantees at least two words.
bool ParseEvent(const std::vector<std::string>& w, RInputEvent& e, std::string& error) {
    const std::string& name = w[1];
    const auto* found = std::find_if(std::begin(kEvents), std::end(kEvents),
                                     [&](const REventName& n) { return name == n.name; });
    if (found == std::end(kEvents)) {
        error = "unknown event '" + name + "'";
        return false;
    }
    e = RInputEvent{};
    e.kind = found->kind;
    size_t want = 0;
    switch (e.kind) {
    case EInputEvent::Close:
        want = 0;
        break;
    case EInputEvent::KeyDown:
    case EInputEvent::KeyUp:
    case EInputEvent::Text:
    case EInputEvent::ButtonDown:
    case EInputEvent::ButtonUp:
    case EInputEvent::Wheel:
    case EInputEvent::Focus:
        want = 1;
        break;
    case EInputEvent::MouseMove:
    case EInputEvent::JoystickButton:
    case EInputEvent::JoystickRelease:
    case EInputEvent::JoystickPov:
        want = 2;
        break;
    case EInputEvent::JoystickAxis:
        want = 3;
        break;
    }
    // The argument count must match exactly; "mouse-move 10" gives "mouse-move takes 2 arguments,
    // not 1".
    if (w.size() - 2 != want) {
        error = name + " takes " + std::to_string(want) + (want == 1 ? " argument" : " arguments") +
                ", not " + std::to_string(w.size() - 2);
        return false;
    }
    auto number = [&](size_t i, int64_t lo, int64_t hi, const char* what, int32_t& out) {
        int64_t n = 0;
        if (!ParseNumber(w[i], n) || n < lo || n > hi) {
            error = std::string(what) + " must be a whole number from " + std::to_string(lo) +
                    " to " + std::to_string(hi) + ", not '" + w[i] + "'";
            return false;
        }
        out = int32_t(n);
        return true;
    };
    // Maps the word's index in names to first + index. Empty names never match, which leaves gaps
    // in the codes.
    auto choice = [&](size_t i, std::span<const char* const> names, int32_t first, int32_t& out,
                      const char* what) {
        for (size_t k = 0; k < names.size(); ++k) {
            if (*names[k] && w[i] == names[k]) {
                out = first + int32_t(k);
                return true;
            }
        }
        error = std::string("unknown ") + what + " '" + w[i] + "'";
        return false;
    };
    switch (e.kind) {
    case EInputEvent::KeyDown:
    case EInputEvent::KeyUp:
        if (!ParseKey(w[2], e.a)) {
            error = "unknown key '" + w[2] + "'";
            return false;
        }
        return true;
    case EInputEvent::Text:
        return Unquote(w[2], e.text, error);
    case EInputEvent::MouseMove:
        return number(2, INT32_MIN, INT32_MAX, "X", e.a) &&
               number(3, INT32_MIN, INT32_MAX, "Y", e.b);
    case EInputEvent::ButtonDown:
    case EInputEvent::ButtonUp:
        return choice(2, kButtons, 0, e.a, "button");
    case EInputEvent::Wheel: {
        // "down" is -1 and "up" is +1; the empty middle slot leaves 0 unreachable.
        static constexpr const char* kWheel[] = {"down", "", "up"};
        return choice(2, kWheel, -1, e.a, "wheel direction");
    }
    case EInputEvent::Focus: {
        static constexpr const char* kFocus[] = {"out", "in"};
        return choice(2, kFocus, 0, e.a, "focus change");
    }
    case EInputEvent::Close:
        return true;
    case EInputEvent::JoystickAxis:
        // The joystick is 1 or 2, the axis one of the kAxes names (0 to 5), and the value 0 to
        // 65535.
        return number(2, 1, 2, "the joystick", e.a) && choice(3, kAxes, 0, e.b, "axis") &&
               number(4, 0, 65535, "the axis value", e.c);
    case EInputEvent::JoystickButton:
    case EInputEvent::JoystickRelease:
        return number(2, 1, 2, "the joystick", e.a) && number(3, 1, 32, "the button", e.b);
    case EInputEvent::JoystickPov:
        // The angle lies from -1 to 359.
        if (!number(2, 1, 2, "the joystick", e.a) || !number(3, -1, 359, "the angle", e.b))
            return false;
        return true;
    }
    return true;
}

} // namespace

// Stops at the first bad line with "file:line: message". Line numbers count blank and comment
// lines too, so they match the file. out is cleared first, so after a failure it holds only the
// lines before the bad one.
bool InputScript_Parse(std::string_view text, const std::string& file,
                       std::vector<RInputScriptLine>& out, std::string& error) {
    out.clear();
    int32_t lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and a trailing newline adds no extra empty
        // line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        std::vector<std::string> words;
        std::string message;
        auto fail = [&] {
            error = file + ":" + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        if (!SplitWords(line, words, message)) return fail();
        if (words.empty()) continue;
        RInputScriptLine l;
        l.line = lineNumber;
        int64_t step = 0;
        if (!ParseNumber(words[0], step) || step < 1) {
            message = "the step must be a whole number from 1, not '" + words[0] + "'";
            return fail();
        }
        l.step = step;
        if (words.size() < 2) {
            message = "an event must follow the step";
            return fail();
        }
        if (!ParseEvent(words, l.event, message)) return fail();
        out.push_back(std::move(l));
    }
    // Lines of equal step keep their file order. "5 key-down A", "3 close", "5 key-up A" becomes 3
    // close, 5 key-down A, 5 key-up A.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.step < b.step; });
    return true;
}

bool InputScript_Load(const std::string& file, std::vector<RInputScriptLine>& out,
                      std::string& error) {
    // Reads the whole file in binary mode; SplitWords treats the carriage returns as blanks.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot read the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return InputScript_Parse(text.str(), file, out, error);
}

// The inverse of InputScript_Parse for one event. Out-of-range values are written in a form the
// parser accepts: buttons outside 1 to 3 become "left", a wheel keeps only its sign, and an axis
// index is clamped to 0 to 5.
std::string InputScript_Format(int64_t step, const RInputEvent& e) {
    std::string s = std::to_string(step) + " ";
    for (const REventName& n : kEvents)
        if (n.kind == e.kind) s += n.name;
    auto arg = [&](const std::string& a) { s += " " + a; };
    switch (e.kind) {
    case EInputEvent::KeyDown:
    case EInputEvent::KeyUp:
        arg(KeyName(e.a));
        break;
    case EInputEvent::Text: {
        std::string q = "\"";
        // Escapes only " and \, the two escapes Unquote accepts; the recorded text is written
        // unchanged.
        for (char c : e.text) {
            if (c == '"' || c == '\\') q.push_back('\\');
            q.push_back(c);
        }
        arg(q + "\"");
        break;
    }
    case EInputEvent::MouseMove:
        arg(std::to_string(e.a));
        arg(std::to_string(e.b));
        break;
    case EInputEvent::ButtonDown:
    case EInputEvent::ButtonUp:
        arg(e.a >= 1 && e.a <= 3 ? kButtons[e.a] : "left");
        break;
    case EInputEvent::Wheel:
        arg(e.a > 0 ? "up" : "down");
        break;
    case EInputEvent::Close:
        break;
    case EInputEvent::Focus:
        arg(e.a ? "in" : "out");
        break;
    case EInputEvent::JoystickAxis:
        arg(std::to_string(e.a));
        arg(kAxes[std::clamp(e.b, 0, 5)]);
        arg(std::to_string(e.c));
        break;
    case EInputEvent::JoystickButton:
    case EInputEvent::JoystickRelease:
    case EInputEvent::JoystickPov:
        arg(std::to_string(e.a));
        arg(std::to_string(e.b));
        break;
    }
    return s;
}

// ---- the session ----

CInputSession::CInputSession(RInputRun run) : run_(std::move(run)) {}

// Unlinks the world from this session if it is still installed, and flushes the record.
CInputSession::~CInputSession() {
    Uninstall();
}

bool CInputSession::Open(std::string& error) {
    if (!run_.recordFile.empty()) {
        // An existing record is truncated. The header line begins with '#', so a replay of the
        // record skips it.
        record_.open(run_.recordFile, std::ios::binary | std::ios::trunc);
        if (!record_) {
            error = run_.recordFile + ": cannot write the record";
            return false;
        }
        record_ << "# input record: STEP EVENT ARGS\n";
    }
    // Headless and scripted runs get fed joysticks even when the script uses none (mask 0).
    if (run_.headless || run_.scripted) {
        uint32_t present = 0;
        for (const RInputScriptLine& l : run_.script) {
            const EInputEvent k = l.event.kind;
            if (k == EInputEvent::JoystickAxis || k == EInputEvent::JoystickButton ||
                k == EInputEvent::JoystickRelease || k == EInputEvent::JoystickPov)
                present |= 1u << (l.event.a - 1);
        }
        joysticks_ = platform::CreateFedJoysticks(present);
    } else {
        joysticks_ = platform::CreateSdlJoysticks();
    }
    return true;
}

void CInputSession::Install(platform::Window& window, platform::RWindowEvents& ev,
                            RRunHooks& hooks) {
    window_ = &window;
    RInputState& in = World().input;
    in.window = &window;
    in.joysticks = joysticks_.get();
    // Only scripted or headless runs let the world wait for the script's next event.
    if (run_.scripted || run_.headless) in.waitNext = [this] { return WaitNext(); };

    // Each handler below records the event at the current input step before passing it to the
    // game, so the record's order is the order the game saw.
    auto recorded = [this](RInputEvent e) { Record(e); };
    ev.key = [recorded](int32_t vk, bool down, bool) {
        recorded({down ? EInputEvent::KeyDown : EInputEvent::KeyUp, vk, 0, 0, {}});
        if (down)
            Input_KeyDown(vk);
        else
            Input_KeyUp(vk);
    };
    ev.text = [recorded](const std::string& utf8) {
        recorded({EInputEvent::Text, 0, 0, 0, utf8});
        Input_Text(utf8);
    };
    ev.mouseButton = [recorded](int32_t b, bool down) {
        recorded({down ? EInputEvent::ButtonDown : EInputEvent::ButtonUp, b, 0, 0, {}});
        if (down)
            Input_ButtonDown(b);
        else
            Input_ButtonUp(b);
    };
    ev.wheel = [recorded](int32_t steps) {
        // Recorded as one event per notch but passed on once: -3 writes three "wheel down" lines
        // and calls Input_Wheel(-3).
        for (int32_t i = 0; i < std::abs(steps); ++i)
            recorded({EInputEvent::Wheel, steps > 0 ? 1 : -1, 0, 0, {}});
        Input_Wheel(steps);
    };
    // Recorded relative to the window's client area. This handler does not pass the motion to the
    // game.
    ev.motion = [this, recorded](int32_t x, int32_t y) {
        const platform::RClientRect c = window_->Client();
        recorded({EInputEvent::MouseMove, x - c.x, y - c.y, 0, {}});
    };
    ev.close = [recorded] {
        recorded({EInputEvent::Close, 0, 0, 0, {}});
        Input_CloseButton();
    };
    ev.focus = [recorded](bool focused) {
        recorded({EInputEvent::Focus, focused ? 1 : 0, 0, 0, {}});
        Input_Focus(focused);
    };
    // Simulated events are not recorded, and only key presses and releases reach the game.
    ev.simulated = [](const RInputEvent& e) {
        if (e.kind == EInputEvent::KeyDown) Input_KeyDown(e.a);
        if (e.kind == EInputEvent::KeyUp) Input_KeyUp(e.a);
    };
    ev.joystick = [this, recorded](const RInputEvent& e) {
        recorded(e);
        joysticks_->Apply(e);
    };

    // Wraps the existing processMessages, so that hook must be set before Install.
    auto pump = hooks.processMessages;
    hooks.processMessages = [this, pump] {
        // The events of the next step arrive with the messages pumped before it.
        PostDue(Run_Iterations() + 1);
        if (pump) pump();
        // Joystick state is polled only to be recorded.
        if (record_.is_open()) joysticks_->Poll([this](const RInputEvent& e) { Record(e); });
    };
}

void CInputSession::Uninstall() {
    RWorld* w = CurrentWorld();
    // Clears the world's links only while they still point at this session's window, so a second
    // call, such as the destructor's, leaves another session's install alone.
    if (w && w->input.window == window_ && window_) {
        w->input.window = nullptr;
        w->input.joysticks = nullptr;
        w->input.waitNext = nullptr;
    }
    window_ = nullptr;
    if (record_.is_open()) record_.flush();
}

// Posts, in script order, every line whose step is at most upTo and advances next_. This depends
// on the script being sorted by step; without a window it posts nothing.
void CInputSession::PostDue(int64_t upTo) {
    while (window_ && next_ < run_.script.size() && run_.script[next_].step <= upTo)
        window_->Post(run_.script[next_++].event);
}

// Posts the next scripted step's events at once, whatever the current step. If the next line is at
// step 40 while the run is at step 10, every step 40 line is posted now. Answers false when the
// script is used up or there is no window.
bool CInputSession::WaitNext() {
    if (!window_ || next_ >= run_.script.size()) return false;
    PostDue(run_.script[next_].step);
    return true;
}

void CInputSession::Record(const RInputEvent& e) {
    // Writes nothing unless a record file was opened.
    if (record_.is_open()) record_ << InputScript_Format(Run_InputStep(), e) << '\n';
}

} // namespace quarrow
