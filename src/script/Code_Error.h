// Error reporting: the recorder that turns a message and a position in a piece of code into
// the error text, the run-time report with its event header, and the display.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quarrow {

class CCode;

// Game settings that steer the display of errors.
struct RErrorSettings {
    bool displayErrors = true;
    bool writeToLog = false;
    bool abortOnAllErrors = false;
};

// What the report needs to know about the running event; the world fills it in.
struct RErrorContext {
    int eventType = 0;
    int eventNumber = 0;
    int eventObject = 0;
    int eventAction = 0;
    // Names for the header; unset ones give "<undefined>".
    std::function<std::string(int type, int number)> eventDescription;
    std::function<std::string(int object)> objectName;
    std::function<std::string(int timeLine)> timeLineName;
};

// Where a displayed error goes and what a fatal one does; the defaults write the message to
// standard error and do nothing more.
struct RErrorHooks {
    // Shows the error; answers true when the user chose to abort (only asked when the error
    // is not fatal).
    std::function<bool(const std::string& text, bool allowIgnore)> show;
    std::function<void()> clearInput;
    std::function<void()> onFatal;
};

RErrorSettings& ErrorSettings();
RErrorContext& ErrorContext();
RErrorHooks& ErrorHooks();

// Keeps the first error since the last ClearRecorded; later ones are ignored.
void RecordError(const CCode& code, int pos, std::string_view message);
void ClearRecorded();
bool ErrorRecorded();
const std::string& LastCodeError();
// The recorded error's line within its code (1 for an expression, 0 when it has no place)
// and its message alone.
int LastCodeErrorLine();
const std::string& LastCodeErrorMessage();
// Callers put their context in front of the recorded message ("In script ...").
void PrefixLastCodeError(std::string_view prefix);
// Records a message that has no position in a piece of code.
void SetLastCodeError(std::string_view message);

void ReportRuntimeError(std::string_view message, bool fatal);
void ShowError(std::string_view message, bool fatal);

// The state behind `error_occurred` and `error_last`.
bool ErrorOccurred();
void SetErrorOccurred(bool on);
const std::string& ErrorLast();
void SetErrorLast(std::string_view text);
bool Aborting();
// Forgets the errors so far (recorded, last, occurred, aborting), as when a game goes on
// after a stop; the log file goes on too. A new run makes a new state instead.
void ResetErrorState();

} // namespace quarrow
