// The highscore table in the settings store: the stored form of an entry, insertion order and
// ties, clearing, the window's new entry named from the answers, and the table read again by a
// new system state (a new run) from the same store.
#include "Forms_Fixture.h"

#include "forms/Highscore_Main.h"
#include "platform/Platform_Registry.h"
#include "system/Function_File.h"

namespace quarrow::test {
namespace {

TEST(HighscoreEntry, RoundTripsAndDependsOnTheGameId) {
    const std::pair<std::string, int32_t> entries[] = {{"", 0},
                                                       {"Ann", 120},
                                                       {"minus", -5},
                                                       {"max", INT32_MAX},
                                                       {"min", INT32_MIN},
                                                       {std::string("caf\xE9\x01\xFF", 6), 77}};
    for (const auto& [name, value] : entries) {
        const std::string text = Highscore_Encode(12, name, value);
        EXPECT_EQ(text.size(), 2 * (16 + name.size())) << name;
        RHighscoreEntry e;
        ASSERT_TRUE(Highscore_Decode(12, text, e)) << name;
        EXPECT_EQ(e, (RHighscoreEntry{name, value}));
        RHighscoreEntry other;
        if (Highscore_Decode(13, text, other)) {
            EXPECT_NE(other, e) << "read under another game id: " << name;
        }
    }
    // The same entry at another game id is written differently, and letters outside the
    // alphabet, an odd length or fewer than 16 bytes are no entry.
    EXPECT_NE(Highscore_Encode(1, "Ann", 5), Highscore_Encode(2, "Ann", 5));
    RHighscoreEntry e;
    std::string text = Highscore_Encode(1, "Ann", 5);
    EXPECT_FALSE(Highscore_Decode(1, text.substr(1), e));
    EXPECT_FALSE(Highscore_Decode(1, text.substr(0, 30), e));
    text[3] = 'a';
    EXPECT_FALSE(Highscore_Decode(1, text, e));
    // Names are cut at 240 when written; reading decodes at most 256 bytes of any text.
    const std::string longName(300, 'n');
    ASSERT_TRUE(Highscore_Decode(1, Highscore_Encode(1, longName, 9), e));
    EXPECT_EQ(e.name, std::string(240, 'n'));
    std::string huge = Highscore_Encode(1, std::string(240, 'x'), 3);
    huge += huge.substr(32, 200);
    ASSERT_TRUE(Highscore_Decode(1, huge, e));
    EXPECT_EQ(e.name.size(), 240u);
}

class Highscores : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        game.gameId = 4242;
    }
    // The table as "name value" per place, joined with ", ".
    std::string Table() {
        std::string t;
        for (int32_t i = 1; i <= kHighscorePlaces; ++i) {
            const RHighscoreEntry e = Highscore_Read(i);
            t += (i > 1 ? ", " : "") + e.name + " " + std::to_string(e.value);
        }
        return t;
    }
};

TEST_F(Highscores, FreshTableReadsNobodyWithoutWriting) {
    EXPECT_EQ(Real("highscore_value(1)"), 0);
    EXPECT_EQ(Str("highscore_name(1)"), "<nobody>");
    Call("highscore_set_strings('Best', '-', 'bye')");
    EXPECT_EQ(Str("highscore_name(10)"), "-");
    EXPECT_EQ(Str("highscore_name(0)"), "-");
    EXPECT_EQ(Str("highscore_name(11)"), "-");
    EXPECT_FALSE(System_RegistryStore()->KeyExists(0, Highscore_Key()));
    Call("highscore_add('zero', 0)"); // 0 is not greater than 0
    EXPECT_FALSE(System_RegistryStore()->KeyExists(0, Highscore_Key()));
    EXPECT_EQ(Highscore_Key(), "Software\\Quarrow\\Scores\\4242");
}

TEST_F(Highscores, InsertOrderTiesAndTheTenthDroppingOut) {
    Call("highscore_set_strings('', '.', '')");
    Call("highscore_add('a', 5)");
    Call("highscore_add('b', 7)");
    Call("highscore_add('c', 5)"); // a tie goes below the earlier one
    Call("highscore_add('d', 6)");
    EXPECT_EQ(Table(), "b 7, d 6, a 5, c 5, . 0, . 0, . 0, . 0, . 0, . 0");
    for (int i = 0; i < 6; ++i) Call("highscore_add('f" + std::to_string(i) + "', 1)");
    EXPECT_EQ(Table(), "b 7, d 6, a 5, c 5, f0 1, f1 1, f2 1, f3 1, f4 1, f5 1");
    Call("highscore_add('g', 1)"); // equal to the tenth: no place
    Call("highscore_add('h', 6)");
    EXPECT_EQ(Table(), "b 7, d 6, h 6, a 5, c 5, f0 1, f1 1, f2 1, f3 1, f4 1");
    EXPECT_EQ(Real("highscore_value(3)"), 6);
    EXPECT_EQ(Str("highscore_name(3)"), "h");
    Call("highscore_clear()");
    EXPECT_EQ(Table(), ". 0, . 0, . 0, . 0, . 0, . 0, . 0, . 0, . 0, . 0");
}

TEST_F(Highscores, TheWindowNamesTheNewEntry) {
    Call("highscore_add('a', 50)");
    Call("highscore_add('b', 10)");
    Answers("Zed\nnot taken\n");
    Call("highscore_show(20)");
    EXPECT_EQ(Table().substr(0, 19), "a 50, Zed 20, b 10,");
    // No new place: nothing to name, no line taken; nothing changes.
    Call("highscore_show(0)");
    EXPECT_EQ(forms->answers.Next()->text, "not taken");
    // Without answers the name is what Enter leaves: empty.
    NewForms();
    Call("highscore_show(60)");
    EXPECT_EQ(Table().substr(0, 12), " 60, a 50, Z");
    // highscore_add_current asks with the input box ("player" proposed).
    Run(self, "score = 30");
    Call("highscore_add_current()");
    EXPECT_EQ(Str("highscore_name(3)"), "player");
    Answers("Kim");
    Run(self, "score = 25");
    Call("highscore_add_current()");
    EXPECT_EQ(Str("highscore_name(4)"), "Kim");
    Run(self, "score = 0");
    Call("highscore_add_current()"); // not above place 10's value (0): nothing asked
    EXPECT_EQ(Str("highscore_name(10)"), "<nobody>");
}

TEST_F(Highscores, SettingsOfTheWindow) {
    Call("highscore_show_ext(0, 3, 0, c_blue, c_green, 'Liberation Sans', 14.4)");
    const RHighscoreSettings& s = forms->highscore;
    EXPECT_EQ(s.background, 3);
    EXPECT_FALSE(s.border);
    EXPECT_EQ(s.newColor, 0xFF0000);
    EXPECT_EQ(s.otherColor, 0x008000);
    EXPECT_EQ(s.fontName, "Liberation Sans");
    EXPECT_EQ(s.fontSize, 14);
    Call("highscore_set_font('Liberation Serif', 9, 3)");
    EXPECT_EQ(s.fontStyle, 3);
    Call("highscore_set_font('Liberation Serif', 9, 7)");
    EXPECT_EQ(s.fontStyle, 3);
    Call("highscore_set_colors(1, 2, 3)");
    EXPECT_EQ(s.windowColor, 1);
    Call("action_highscore_show(-1, 1, 255, 0, 'Liberation Mono,11,0,1,1,0,0')");
    EXPECT_TRUE(s.border);
    EXPECT_EQ(s.fontName, "Liberation Mono");
    EXPECT_EQ(s.fontSize, 11);
    EXPECT_EQ(s.fontStyle, 3);
}

TEST_F(Highscores, TheTableSurvivesANewRun) {
    Call("highscore_add('kept', 99)");
    Call("highscore_add('too', 12)");
    // A new system state opens the store again, as the next run of the runner does.
    CSystem next;
    NewForms();
    EXPECT_EQ(Str("highscore_name(1)"), "kept");
    EXPECT_EQ(Real("highscore_value(2)"), 12);
    // Another game's table is its own.
    game.gameId = 1;
    EXPECT_EQ(Str("highscore_name(1)"), "<nobody>");
}

} // namespace
} // namespace quarrow::test
