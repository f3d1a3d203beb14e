#include "script/Code_Error.h"

#include "data/Text_Encoding.h"
#include "script/Code_Main.h"

#include <fstream>
#include <iostream>

namespace quarrow {

namespace {

constexpr char CR = '\r';

RErrorSettings g_settings;
RErrorContext g_context;
RErrorHooks g_hooks;

bool g_recorded = false;
std::string g_lastCodeError;
bool g_errorOccurred = false;
std::string g_errorLast;
bool g_aborting = false;
bool g_logStarted = false;

std::string NameOr(const std::function<std::string(int)>& f, int v) {
    return f ? f(v) : std::string("<undefined>");
}

} // namespace

RErrorSettings& ErrorSettings() {
    return g_settings;
}
RErrorContext& ErrorContext() {
    return g_context;
}
RErrorHooks& ErrorHooks() {
    return g_hooks;
}

void RecordError(const CCode& code, int pos, std::string_view message) {
    if (g_recorded) return;
    g_recorded = true;
    const std::string& text = code.Text();
    int len = int(text.size());
    if (pos > len) pos = len;
    if (pos < 1) pos = 1;

    std::string out;
    if (code.GetKind() != CCode::kProgram) {
        out = "Error in expression:" + text + CR + " position " + std::to_string(pos) + ": ";
        out += message;
        g_lastCodeError = std::move(out);
        return;
    }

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
    // The line holding pos, cut at either line end so LF-only text shows one line too.
    size_t start = size_t(pos > 0 ? pos - 1 : 0);
    if (start > text.size()) start = text.size();
    while (start > 0 && text[start - 1] != '\r' && text[start - 1] != '\n') --start;
    // The line feed of a CR LF pair belongs to the line end, not to the next line's text.
    if (start < text.size() && text[start] == '\n' && start > 0 && text[start - 1] == '\r') ++start;
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;

    out = "Error in code at line " + std::to_string(line) + ":" + CR + "   ";
    out.append(text, start, end - start);
    out += CR;
    out.append(size_t(column + 1), ' ');
    out += "^";
    out += CR;
    out += "at position " + std::to_string(pos) + ": ";
    out += message;
    g_lastCodeError = std::move(out);
}

void ClearRecorded() {
    g_recorded = false;
}
bool ErrorRecorded() {
    return g_recorded;
}
const std::string& LastCodeError() {
    return g_lastCodeError;
}

void PrefixLastCodeError(std::string_view prefix) {
    g_lastCodeError.insert(0, prefix);
}

void SetLastCodeError(std::string_view message) {
    g_recorded = true;
    g_lastCodeError = std::string(message);
}

void ReportRuntimeError(std::string_view message, bool fatal) {
    const RErrorContext& c = g_context;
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

void ShowError(std::string_view message, bool fatal) {
    if (g_aborting) return;
    if (g_settings.abortOnAllErrors) fatal = true;
    std::string text(message);
    if (g_settings.displayErrors) {
        bool abort;
        if (g_hooks.show) {
            abort = g_hooks.show(text, !fatal);
        } else {
            std::cerr << Windows1252ToUtf8(NormalizeLineEnds(text)) << "\n\n";
            std::cerr.flush();
            abort = false; // no form to answer: go on, as Ignore does
        }
        if (!fatal && abort) fatal = true;
    }
    if (g_hooks.clearInput) g_hooks.clearInput();
    if (g_settings.writeToLog) {
        std::ofstream log("game_errors.log", g_logStarted ? std::ios::binary | std::ios::app
                                                          : std::ios::binary | std::ios::trunc);
        g_logStarted = true;
        if (log) log << text << "\r\n\r\n\r\n";
    }
    g_errorLast = text;
    g_errorOccurred = true;
    if (fatal) {
        g_aborting = true;
        if (g_hooks.onFatal) g_hooks.onFatal();
    }
}

bool ErrorOccurred() {
    return g_errorOccurred;
}
void SetErrorOccurred(bool on) {
    g_errorOccurred = on;
}
const std::string& ErrorLast() {
    return g_errorLast;
}
void SetErrorLast(std::string_view text) {
    g_errorLast = std::string(text);
}
bool Aborting() {
    return g_aborting;
}

void ResetErrorState() {
    g_recorded = false;
    g_lastCodeError.clear();
    g_errorOccurred = false;
    g_errorLast.clear();
    g_aborting = false;
    g_logStarted = false;
}

} // namespace quarrow
