// The run-time report, the display and its log file.
#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quarrow;

namespace {

// Each test gets a new CScriptState, and the free error functions act on it. The nested state in
// the log test shows that they act on the newest state while it lives.
class Errors : public ::testing::Test {
  protected:
    CScriptState state;
};

// Both CRLF and a lone CR reach the display as a single LF, and a blank line ends the report. The
// non-ASCII byte is re-encoded into the two bytes shown, while ErrorLast keeps the text as given.
// Showing an error alone does not abort.
TEST_F(Errors, DisplayGoesToStandardErrorWithLineFeeds) {
    testing::internal::CaptureStderr();
    ShowError("first\r\nsecond\rthird \xE9", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\nthird \xC3\xA9\n\n");
    EXPECT_TRUE(ErrorOccurred());
    EXPECT_EQ(ErrorLast(), "first\r\nsecond\rthird \xE9");
    EXPECT_FALSE(Aborting());
}

// The show hook's answer decides: false continues, and true ends the game once through onFatal.
// After that, further errors neither reach the hook nor replace ErrorLast. With abortOnAllErrors
// set, ignoring is no longer offered and the first error aborts.
TEST_F(Errors, AbortAnswersAndAbortOnAllErrorsEndTheGame) {
    std::vector<bool> ignoreOffered;
    int fatals = 0;
    bool answerAbort = false;
    ErrorHooks().show = [&](const std::string&, bool allowIgnore) {
        ignoreOffered.push_back(allowIgnore);
        return answerAbort;
    };
    ErrorHooks().onFatal = [&] { ++fatals; };
    ShowError("one", false);
    EXPECT_FALSE(Aborting());
    answerAbort = true;
    ShowError("two", false);
    EXPECT_TRUE(Aborting());
    EXPECT_EQ(fatals, 1);
    ShowError("three", false); // nothing more after a fatal error
    EXPECT_EQ(ignoreOffered, (std::vector<bool>{true, true}));
    EXPECT_EQ(ErrorLast(), "two");

    // Clears the abort so the second half starts fresh. `fatals` is not reset, which is why it
    // reads 2 at the end.
    ResetErrorState();
    ignoreOffered.clear();
    answerAbort = false;
    ErrorSettings().abortOnAllErrors = true;
    ShowError("four", false);
    EXPECT_EQ(ignoreOffered, (std::vector<bool>{false}));
    EXPECT_TRUE(Aborting());
    EXPECT_EQ(fatals, 2);
}

// With display off the hook does not run and nothing aborts, but the error still becomes the last
// one.
TEST_F(Errors, WithoutDisplayAnErrorIsOnlyRemembered) {
    ErrorSettings().displayErrors = false;
    bool shown = false;
    ErrorHooks().show = [&](const std::string&, bool) { return shown = true; };
    ShowError("quiet", false);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(Aborting());
    EXPECT_TRUE(ErrorOccurred());
    EXPECT_EQ(ErrorLast(), "quiet");
}

// Each entry is its text followed by three CRLFs. The log is named relative to the current folder,
// so the test moves into a folder of its own. The stale contents written beforehand do not survive
// the run's first entry.
TEST_F(Errors, LogFileIsEmptiedOncePerRunThenAppended) {
    auto old = std::filesystem::current_path();
    auto dir = std::filesystem::temp_directory_path() / "quarrow_error_log_test";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    { std::ofstream("game_errors.log") << "from an earlier run"; }
    ErrorSettings().displayErrors = false;
    ErrorSettings().writeToLog = true;
    ShowError("a", false);
    ShowError("b", false);
    auto read = [] {
        std::ifstream f("game_errors.log", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    EXPECT_EQ(read(), "a\r\n\r\n\r\nb\r\n\r\n\r\n");
    {
        CScriptState next; // a new run starts a fresh file
        ErrorSettings().writeToLog = true;
        ErrorSettings().displayErrors = false;
        ShowError("c", false);
        EXPECT_EQ(read(), "c\r\n\r\n\r\n");
    }
    ShowError("d", false); // the first run's file goes on
    EXPECT_EQ(read(), "c\r\n\r\n\r\nd\r\n\r\n\r\n");
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

// eventAction counts from 0, so 1 prints as action number 2. Event type 100000 switches to the
// time-line form: eventNumber becomes the time step, and eventObject is the time line passed to
// timeLineName. The fatal flag changes the first word and aborts.
TEST_F(Errors, RuntimeReportHeaders) {
    std::string shown;
    ErrorHooks().show = [&](const std::string& text, bool) {
        shown = text;
        return false;
    };
    RErrorContext& c = ErrorContext();
    c.eventType = 0;
    c.eventNumber = 0;
    c.eventObject = 3;
    c.eventAction = 1;
    c.eventDescription = [](int type, int number) {
        return type == 0 && number == 0 ? std::string("Create Event") : std::string("?");
    };
    c.objectName = [](int object) { return "obj" + std::to_string(object); };
    ReportRuntimeError("Something failed.", false);
    EXPECT_EQ(shown, "ERROR in\r\naction number 2\r\nof Create Event\r\nfor object obj3:\r\n"
                     "\r\nSomething failed.");
    c.eventType = 100000;
    c.eventNumber = 30;
    c.eventObject = 2;
    c.eventAction = 0;
    c.timeLineName = [](int t) { return "tl" + std::to_string(t); };
    ReportRuntimeError("Late.", true);
    EXPECT_EQ(shown, "FATAL ERROR in\r\naction number 1\r\nat time step 30\r\nof time line tl2:"
                     "\r\n\r\nLate.");
    EXPECT_TRUE(Aborting());
}

TEST_F(Errors, OnlyTheFirstRecordingCounts) {
    CCode code("a = 1\r\nb = 2", false);
    RecordError(code, 7, "First.");
    // Ignored, because a recording is already held until ClearRecorded.
    RecordError(code, 1, "Second.");
    EXPECT_EQ(LastCodeError(), "Error in code at line 2:\r   b = 2\r  ^\rat position 7: First.");
    ClearRecorded();
    RecordError(code, 100, "Clamped.");
    EXPECT_EQ(LastCodeError(),
              "Error in code at line 2:\r   b = 2\r       ^\rat position 12: Clamped.");
}

} // namespace
