/*
 * Tests how ParseCommandLine fills a CommandLine from an argument list and reports usage errors.
 * Options come first; the first word that is not an option names the game, and every word after it
 * goes to gameArgs unread. A lone "--" ends the options early, and --run-script takes one file and
 * hands everything after it on. Each case starts from a fresh CommandLine and error string, and
 * each failing case compares the error text exactly.
 */
#include "runner/Runner_CommandLine.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

TEST(CommandLine, OptionsComeBeforeTheGameAndTheRestIsTheGames) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(
        ParseCommandLine({"--headless", "--steps", "10", "--seed", "7", "--capture", "3:a.png",
                          "--capture", "12:dir/b:c.png", "game.exe", "--info", "x"},
                         cl, error))
        << error;
    EXPECT_TRUE(cl.headless);
    // The "--info" after game.exe belongs to the game, so it is passed on and does not set the
    // runner's flag.
    EXPECT_FALSE(cl.info);
    EXPECT_EQ(cl.steps, 10);
    EXPECT_EQ(cl.seed, 7);
    ASSERT_EQ(cl.captures.size(), 2u);
    // Only the text before the first colon is the step, so a file name that holds a colon keeps
    // it.
    EXPECT_EQ(cl.captures[1], (std::pair<int64_t, std::string>{12, "dir/b:c.png"}));
    EXPECT_EQ(cl.game, "game.exe");
    EXPECT_EQ(cl.gameArgs, (std::vector<std::string>{"--info", "x"}));
}

TEST(CommandLine, DoubleDashEndsOptions) {
    CommandLine cl;
    std::string error;
    // After "--" even a word that starts with dashes is taken as the game.
    ASSERT_TRUE(ParseCommandLine({"--", "--weird-name", "a"}, cl, error));
    EXPECT_EQ(cl.game, "--weird-name");
    EXPECT_EQ(cl.gameArgs, std::vector<std::string>{"a"});
}

TEST(CommandLine, RunScriptTakesEverythingAfterItsFile) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--run-script", "s.qs", "1", "--headless"}, cl, error));
    EXPECT_EQ(cl.runScript, "s.qs");
    EXPECT_EQ(cl.gameArgs, (std::vector<std::string>{"1", "--headless"}));
    // The "--headless" after the script's file is an argument for the script, not an option of the
    // runner.
    EXPECT_FALSE(cl.headless);
}

TEST(CommandLine, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    for (const Case& c : {
             Case{{"--bogus"}, "unknown option --bogus"},
             Case{{"--steps"}, "option --steps needs a value"},
             Case{{"--steps", "x1"}, "option --steps needs a whole number, not 'x1'"},
             Case{{"--seed", "-3"}, "option --seed needs a whole number, not '-3'"},
             Case{{"--capture", "5"}, "option --capture needs N:FILE, not '5'"},
             Case{{"--capture", "5:"}, "option --capture needs N:FILE, not '5:'"},
             Case{{"--info"}, "--info needs a GAME"},
         }) {
        CommandLine cl;
        std::string error;
        // The first argument labels the failing case, since the messages alone may repeat an
        // option's name.
        EXPECT_FALSE(ParseCommandLine(c.args, cl, error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
