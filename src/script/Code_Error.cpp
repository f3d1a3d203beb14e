/*
 * Holds the script error state in the shared ScriptState and turns errors into text. RecordError
 * keeps only the first code error until ClearRecorded, or until Execute clears the flag, and
 * formats it with its line and a caret. Callers then add their context through
 * PrefixLastCodeError; its innermost and outermost frames are joined when LastCodeError is read.
 * ReportRuntimeError adds the event header and passes the text to ShowError. ShowError displays
 * and logs it, and a fatal error sets the aborting state that silences every later error.
 */
#include "script/Code_Error.h"

#include "data/Text_Encoding.h"
#include "platform/Platform_File.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"

#include <iostream>

namespace quarrow {

namespace {

constexpr char CR = '\r';

// An unset name function gives "<undefined>" instead of being called.
std::string NameOr(const std::function<std::string(int)>& f, int v) {
    return f ? f(v) : std::string("<undefined>");
}

// A runaway recursion unwinds through thousands of frames; the report keeps this many at
// each end.
constexpr int kFramesKept = 10;

// Resets the frame trimming so the prefixes of the next error are counted from zero.
void ForgetFrames(CScriptState& state) {
    state.framesPrefixed = 0;
    state.outerFrames.clear();
    state.framesLeftOut = 0;
}

} // namespace

RErrorSettings& ErrorSettings() {
    return ScriptState().errorSettings;
}
RErrorContext& ErrorContext() {
    return ScriptState().errorContext;
}
RErrorHooks& ErrorHooks() {
    return ScriptState().errorHooks;
}

// pos is one-based and is clamped into 1..text length, so an empty text gives pos 1 and the
// counting loop does not run.
void RecordError(const CCode& code, int pos, std::string_view message) {
    CScriptState& state = ScriptState();
    if (state.recorded) return;
    state.recorded = true;
    const std::string& text = code.Text();
    int len = int(text.size());
    if (pos > len) pos = len;
    if (pos < 1) pos = 1;

    int line = 1, column = 0;
    for (int i = 0; i < pos && i < len; ++i) {
        char c = text[size_t(i)];
        if (c == '\r' || (c == '\n' && (i == 0 || text[size_t(i - 1)] != '\r'))) {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    state.recordedLine = line;
    state.recordedMessage = std::string(message);
    ForgetFrames(state);

    std::string out;
    // An expression gets a single line with its whole text and the position, and no caret.
    if (code.GetKind() != CCode::kProgram) {
        out = "Error in expression:" + text + CR + " position " + std::to_string(pos) + ": ";
        out += message;
        state.lastCodeError = std::move(out);
        return;
    }
    // The line holding pos, cut at either line end so LF-only text shows one line too.
    size_t start = size_t(pos > 0 ? pos - 1 : 0);
    if (start > text.size()) start = text.size();
    while (start > 0 && text[start - 1] != '\r' && text[start - 1] != '\n') --start;
    // The line feed of a CR LF pair belongs to the line end, not to the next line's text.
    if (start < text.size() && text[start] == '\n' && start > 0 && text[start - 1] == '\r') ++start;
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;

    // The line is shown indented by three spaces, and the caret line is padded by column + 1
    // spaces; CR alone serves as the line break.
    out = "Error in code at line " + std::to_string(line) + ":" + CR + "   ";
    out.append(text, start, end - start);
    out += CR;
    out.append(size_t(column + 1), ' ');
    out += "^";
    out += CR;
    out += "at position " + std::to_string(pos) + ": ";
    out += message;
    state.lastCodeError = std::move(out);
}

void ClearRecorded() {
    ScriptState().recorded = false;
}
bool ErrorRecorded() {
    return ScriptState().recorded;
}
// Reading the error puts the kept outer frames in front, outermost first, followed by a note
// counting the dropped middle frames. Clearing them stops a second read from adding them again.
// Example: 25 prefixes give 10 inner ones already on the message, the last 10 outer ones here, and
// "(... 5 more calls ...)".
const std::string& LastCodeError() {
    CScriptState& state = ScriptState();
    if (!state.outerFrames.empty()) {
        std::string head;
        for (auto it = state.outerFrames.rbegin(); it != state.outerFrames.rend(); ++it)
            head += *it;
        if (state.framesLeftOut > 0)
            head += "(... " + std::to_string(state.framesLeftOut) + " more calls ...)" + CR;
        state.lastCodeError.insert(0, head);
        state.outerFrames.clear();
        state.framesLeftOut = 0;
    }
    return state.lastCodeError;
}
int LastCodeErrorLine() {
    return ScriptState().recordedLine;
}
const std::string& LastCodeErrorMessage() {
    return ScriptState().recordedMessage;
}

void PrefixLastCodeError(std::string_view prefix) {
    CScriptState& state = ScriptState();
    // The first kFramesKept prefixes, the innermost, go straight onto the message. Later ones wait
    // in outerFrames, which keeps only the newest kFramesKept and counts the ones it drops.
    if (state.framesPrefixed++ < kFramesKept) {
        state.lastCodeError.insert(0, prefix);
        return;
    }
    state.outerFrames.emplace_back(prefix);
    if (state.outerFrames.size() > size_t(kFramesKept)) {
        state.outerFrames.erase(state.outerFrames.begin());
        ++state.framesLeftOut;
    }
}

void SetLastCodeError(std::string_view message) {
    CScriptState& state = ScriptState();
    state.recorded = true;
    state.lastCodeError = std::string(message);
    state.recordedLine = 0;
    state.recordedMessage = std::string(message);
    ForgetFrames(state);
}

// The header shows the action one-based and uses CR LF line ends. Event type 100000 selects the
// time-line wording, with eventNumber as the step and eventObject naming the time line.
void ReportRuntimeError(std::string_view message, bool fatal) {
    const RErrorContext& c = ScriptState().errorContext;
    std::string text = fatal ? "FATAL " : "";
    text += "ERROR in\r\naction number " + std::to_string(c.eventAction + 1) + "\r\n";
    if (c.eventType == 100000) {
        text += "at time step " + std::to_string(c.eventNumber) + "\r\nof time line " +
                NameOr(c.timeLineName, c.eventObject) + ":";
    } else {
        std::string desc = c.eventDescription ? c.eventDescription(c.eventType, c.eventNumber)
                                              : std::string("<undefined>");
        text += "of " + desc + "\r\nfor object " + NameOr(c.objectName, c.eventObject) + ":";
    }
    text += "\r\n\r\n";
    text += message;
    ShowError(text, fatal);
}

// Once aborting is set, every later error is dropped and not even logged. abortOnAllErrors makes
// every error fatal; otherwise an abort answer from the show hook makes it fatal. Without a hook
// the text goes to standard error as UTF-8.
void ShowError(std::string_view message, bool fatal) {
    CScriptState& state = ScriptState();
    if (state.aborting) return;
    if (state.errorSettings.abortOnAllErrors) fatal = true;
    std::string text(message);
    if (state.errorSettings.displayErrors) {
        bool abort;
        if (state.errorHooks.show) {
            abort = state.errorHooks.show(text, !fatal);
        } else {
            std::cerr << Windows1252ToUtf8(NormalizeLineEnds(text)) << "\n\n";
            std::cerr.flush();
            abort = false; // no form to answer: go on, as Ignore does
        }
        if (!fatal && abort) fatal = true;
    }
    // The input hook runs whether or not the error was displayed.
    if (state.errorHooks.clearInput) state.errorHooks.clearInput();
    if (state.errorSettings.writeToLog) {
        // A run's first error starts the file afresh.
        platform::AppendToFile("game_errors.log", text + "\r\n\r\n\r\n", !state.logStarted);
        state.logStarted = true;
    }
    // error_last keeps the message without the line ends the log adds.
    state.errorLast = text;
    state.errorOccurred = true;
    if (fatal) {
        // aborting is set before onFatal runs, so errors raised inside that hook are dropped.
        state.aborting = true;
        if (state.errorHooks.onFatal) state.errorHooks.onFatal();
    }
}

bool ErrorOccurred() {
    return ScriptState().errorOccurred;
}
void SetErrorOccurred(bool on) {
    ScriptState().errorOccurred = on;
}
const std::string& ErrorLast() {
    return ScriptState().errorLast;
}
void SetErrorLast(std::string_view text) {
    ScriptState().errorLast = std::string(text);
}
bool Aborting() {
    return ScriptState().aborting;
}

// Leaves the log flag, the recorded line and message, and the frame counters as they are.
void ResetErrorState() {
    CScriptState& state = ScriptState();
    state.recorded = false;
    state.lastCodeError.clear();
    state.errorOccurred = false;
    state.errorLast.clear();
    state.aborting = false;
}

} // namespace quarrow
