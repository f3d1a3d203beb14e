// The dialogs drawn on the headless device: small golden images whose layout is worked out by
// hand (positions, sizes, wrapping), and the dialogs answered by keys through the modal loop.
//
// Tolerance for glyphs: inside the box a text may cover, a pixel may take any colour between
// the box's background and the text's colour (each channel, 2 either way); each box must hold
// some ink. Every other pixel must be exact.
#include "Forms_Fixture.h"

#include "../graphics/Draw_Fixture.h"

#include "data/Font_Class.h"
#include "forms/Forms_Modal.h"
#include "forms/Highscore_Main.h"
#include "forms/Menu_Form.h"
#include "forms/Message_Form.h"
#include "graphics/Graphics_Text.h"

#include <deque>
#include <functional>

namespace quarrow::test {
namespace {

// A device word of a game colour 0xBBGGRR, opaque.
uint32_t Word(int32_t colour) {
    return 0xFF000000u | uint32_t(colour & 0xFF) << 16 | uint32_t(colour & 0xFF00) |
           uint32_t((colour >> 16) & 0xFF);
}

struct RTextBox {
    int32_t x, y, w, h;
    uint32_t back, ink;
};

bool Between(uint32_t got, uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8) {
        const int g = int((got >> s) & 0xFF), x = int((a >> s) & 0xFF), y = int((b >> s) & 0xFF);
        if (g < std::min(x, y) - 2 || g > std::max(x, y) + 2) return false;
    }
    return true;
}

class FormsDrawTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        QUARROW_SHARED_DEVICE(d);
        UseDisplay(graphics, *d, 400, 240);
    }
    void TearDown() override {
        forms.reset();
        graphics.reset();
        FormsTest::TearDown();
    }
    void Use(int32_t w, int32_t h) { UseDisplay(graphics, *d, w, h); }

    // Compares the screen with `want`, glyph boxes with the tolerance above.
    void ExpectGolden(const RImage& want, const std::vector<RTextBox>& boxes, const char* what) {
        const RImage got = ReadAll(*d);
        int wrong = 0;
        std::string shown;
        std::vector<int> ink(boxes.size(), 0);
        for (int32_t y = 0; y < want.height; ++y)
            for (int32_t x = 0; x < want.width; ++x) {
                const uint32_t g = got.At(x, y);
                bool ok = g == want.At(x, y);
                for (size_t b = 0; b < boxes.size(); ++b) {
                    const RTextBox& t = boxes[b];
                    if (x < t.x || y < t.y || x >= t.x + t.w || y >= t.y + t.h) continue;
                    if (Between(g, t.back, t.ink)) ok = true;
                    if (Near(g, t.ink, 40)) ++ink[b];
                }
                if (!ok && wrong++ < 10)
                    shown += "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + Hex(g) +
                             " want " + Hex(want.At(x, y)) + "\n";
            }
        EXPECT_EQ(wrong, 0) << what << "\n" << shown;
        for (size_t b = 0; b < boxes.size(); ++b) EXPECT_GE(ink[b], 4) << what << " box " << b;
    }

    // Answers by keys: each pump hands on the next batch; with none left, the window's close.
    void Keys(std::vector<std::function<void(const platform::RWindowEvents&)>> batches) {
        forms->host.headless = false;
        auto queue =
            std::make_shared<std::deque<std::function<void(const platform::RWindowEvents&)>>>(
                batches.begin(), batches.end());
        forms->host.pump = [queue](const platform::RWindowEvents& e) {
            if (queue->empty()) {
                e.close();
                return;
            }
            queue->front()(e);
            queue->pop_front();
        };
    }
    static std::function<void(const platform::RWindowEvents&)> Key(int32_t vk) {
        return [vk](const platform::RWindowEvents& e) {
            e.key(vk, true, false);
            e.key(vk, false, false);
        };
    }
    static std::function<void(const platform::RWindowEvents&)> Type(std::string text) {
        return [text](const platform::RWindowEvents& e) { e.text(text); };
    }

    Device* d = nullptr;
    std::optional<CGraphics> graphics;
};

constexpr int32_t kPanel = 0x483830, kEdge = 0x9C8C80, kButton = 0xC8C8C8, kButtonEdge = 0x505050;

// The message box of a one-line text on a 400 x 240 region: 360 wide, label line height L,
// height L + 48 + 24, centred; the buttons 40 up from the bottom.
struct RMessageGolden {
    int32_t x, y, w, h;
};
RMessageGolden MessageFrame(int32_t labelHeight, int32_t extra) {
    const int32_t h = labelHeight + 72 + extra;
    return {20, (240 - h) / 2, 360, h};
}

void Panel(RImage& want, const RMessageGolden& f) {
    FillRect(want, f.x, f.y, f.w, f.h, Word(kPanel));
    FillRect(want, f.x, f.y, f.w, 1, Word(kEdge));
    FillRect(want, f.x, f.y + f.h - 1, f.w, 1, Word(kEdge));
    FillRect(want, f.x, f.y, 1, f.h, Word(kEdge));
    FillRect(want, f.x + f.w - 1, f.y, 1, f.h, Word(kEdge));
}

// A built-in button at (x, y) and the box its caption may cover.
RTextBox Button(RImage& want, int32_t x, int32_t y) {
    FillRect(want, x, y, 80, 24, Word(kButtonEdge));
    FillRect(want, x + 1, y + 1, 78, 22, Word(kButton));
    return {x + 1, y + 1, 78, 22, Word(kButton), Word(0)};
}

TEST_F(FormsDrawTest, MessageBoxGolden) {
    const int32_t L = Font_LineHeight(forms->Font(forms->message.textFont));
    TMessageForm form("Hello", {"", "OK", ""}, false, "");
    form.Draw();
    const RMessageGolden f = MessageFrame(L, 0);
    RImage want = Filled(400, 240, kBlack);
    Panel(want, f);
    const RTextBox caption = Button(want, f.x + 140, f.y + f.h - 40);
    ExpectGolden(want, {{f.x + 24, f.y + 16, 312, L, Word(kPanel), Word(0xFFFFFF)}, caption},
                 "message");
}

TEST_F(FormsDrawTest, QuestionGoldenWrapsItsText) {
    const CFont& font = forms->Font(forms->message.textFont);
    const int32_t L = Font_LineHeight(font);
    // Words enough for two lines at 312 pixels, none for three.
    std::string text = "word";
    while (Text_Height(font, text + " ", -1, 312) < 2 * L) text += " word";
    ASSERT_EQ(Text_Height(font, text + " ", -1, 312), 2 * L);
    TMessageForm form(text, {"Yes", "", "No"}, false, "");
    form.Draw();
    const RMessageGolden f = MessageFrame(2 * L, 0);
    RImage want = Filled(400, 240, kBlack);
    Panel(want, f);
    const RTextBox yes = Button(want, f.x + 24, f.y + f.h - 40);
    const RTextBox no = Button(want, f.x + 256, f.y + f.h - 40);
    ExpectGolden(want,
                 {{f.x + 24, f.y + 16, 312, L, Word(kPanel), Word(0xFFFFFF)},
                  {f.x + 24, f.y + 16 + L, 312, L, Word(kPanel), Word(0xFFFFFF)},
                  yes,
                  no},
                 "question");
}

TEST_F(FormsDrawTest, InputBoxGolden) {
    const int32_t L = Font_LineHeight(forms->Font(forms->message.textFont));
    const CFont& input = forms->Font(forms->message.inputFont);
    const int32_t E = Font_LineHeight(input) + 8;
    TMessageForm form("Name?", {"", "OK", ""}, true, "Ann");
    form.Draw();
    const RMessageGolden f = MessageFrame(L, E + 16);
    RImage want = Filled(400, 240, kBlack);
    Panel(want, f);
    const RTextBox caption = Button(want, f.x + 140, f.y + f.h - 40);
    // The box above the buttons, the proposed text selected.
    const int32_t ey = f.y + f.h - 40 - E - 16;
    FillRect(want, f.x + 24, ey, 312, E, Word(kButtonEdge));
    FillRect(want, f.x + 25, ey + 1, 310, E - 2, Word(3947580));
    const int32_t tw = Font_StringWidth(input, "Ann");
    FillRect(want, f.x + 28, ey + 4, tw, E - 8, Word(0xD77800));
    ExpectGolden(want,
                 {{f.x + 24, f.y + 16, 312, L, Word(kPanel), Word(0xFFFFFF)},
                  caption,
                  {f.x + 28, ey + 4, tw, E - 8, Word(0xD77800), Word(0xFFFFFF)}},
                 "input");
}

TEST_F(FormsDrawTest, MenuGolden) {
    TPopupMenu menu(Menu_Items("Open|-|Save"), 50, 40);
    menu.highlight = 2;
    menu.Draw();
    const CFont& font = forms->Font({"Arial", 10, 0, 0});
    const int32_t row = Font_LineHeight(font) + 6;
    const int32_t w = std::max(Font_StringWidth(font, "Open"), Font_StringWidth(font, "Save")) + 32;
    RImage want = Filled(400, 240, kBlack);
    FillRect(want, 50, 40, w, 4 + 2 * row + 7, Word(0x808080));
    FillRect(want, 51, 41, w - 2, 2 + 2 * row + 7, Word(0xF0F0F0));
    // The separator's line across the middle of its 7 rows, the lit item in blue.
    FillRect(want, 54, 42 + row + 3, w - 8, 1, Word(0x808080));
    FillRect(want, 52, 42 + row + 7, w - 4, row, Word(0xD77800));
    ExpectGolden(want,
                 {{52, 42, w - 4, row, Word(0xF0F0F0), Word(0)},
                  {52, 42 + row + 7, w - 4, row, Word(0xD77800), Word(0xFFFFFF)}},
                 "menu");
}

TEST_F(FormsDrawTest, HighscoreTableGolden) {
    Use(380, 440);
    game.gameId = 77;
    Highscore_Add("Ann", 300);
    TScoreForm form(1);
    form.typed = "Bo";
    form.Draw();
    // 360 x 400 under a 20-pixel caption bar, centred on 380 x 440: client at (10, 30).
    RImage want = Filled(380, 440, kBlack);
    FillRect(want, 10, 10, 360, 20, Word(0x6E4A1E));
    FillRect(want, 10, 30, 360, 400, Word(15793151));
    const uint32_t cream = Word(15793151);
    std::vector<RTextBox> boxes{{10, 10, 360, 20, Word(0x6E4A1E), Word(0xFFFFFF)}};
    for (int32_t n = 1; n <= 10; ++n) {
        const int32_t top = 30 + 48 + 32 * (n - 1);
        const uint32_t ink = Word(n == 1 ? 255 : 0);
        boxes.push_back({10 + 8 - 8, top, 41, 25, cream, ink});
        boxes.push_back({10 + 48, top, 209, 25, cream, ink});
        boxes.push_back({10 + 264, top, 73, 25, cream, ink});
    }
    boxes.push_back({10 + 112, 30 + 376, 248, 24, cream, Word(0)});
    ExpectGolden(want, boxes, "highscores");
}

// ---- answered by keys ----

TEST_F(FormsDrawTest, KeysAnswerTheMessageBox) {
    struct Case {
        const char* what;
        std::array<std::string, 3> captions;
        std::vector<std::function<void(const platform::RWindowEvents&)>> keys;
        int32_t result;
    };
    const Case cases[] = {
        {"hot key r", {"&Abort", "&Retry", ""}, {Key('R')}, 2},
        {"Esc", {"&Abort", "&Retry", ""}, {Key('X'), Key(27)}, 0},
        {"Enter: the first visible", {"", "&Retry", "Go"}, {Key(13)}, 2},
        {"Space too", {"", "", "Go"}, {Key(32)}, 3},
        {"closing the window is Esc", {"Yes", "", "No"}, {}, 0},
    };
    for (const Case& c : cases) {
        NewForms();
        Keys(c.keys);
        EXPECT_EQ(Message_Show("text", c.captions), c.result) << c.what;
    }
}

TEST_F(FormsDrawTest, TypingIntoTheInputBox) {
    struct Case {
        const char* what;
        std::vector<std::function<void(const platform::RWindowEvents&)>> keys;
        std::string result;
    };
    const Case cases[] = {
        {"typing replaces the selection", {Type("ab"), Type("\b"), Type("c"), Key(13)}, "ac"},
        {"backspace first empties it", {Type("\b"), Key(13)}, ""},
        {"Enter keeps the proposal", {Key(13)}, "def"},
        {"letters are typed, not hot keys", {Type("o"), Key('O'), Key(13)}, "o"},
        {"Windows-1252 from the desktop", {Type("\xC3\xA9"), Key(13)}, "\xE9"},
    };
    for (const Case& c : cases) {
        NewForms();
        Keys(c.keys);
        EXPECT_EQ(Message_Input("?", "def"), c.result) << c.what;
    }
}

TEST_F(FormsDrawTest, KeysInAMenuAndInTheHighscoreWindow) {
    struct Case {
        std::vector<std::function<void(const platform::RWindowEvents&)>> keys;
        int32_t result;
    };
    const Case cases[] = {
        {{Key(40), Key(40), Key(13)}, 1}, // Open, then over the separator to Save
        {{Key(38), Key(13)}, 2},          // Up from nothing lights the last
        {{Key('Q')}, 2},
        {{Key(27)}, -1},
        {{Key(13), Key(27)}, -1}, // Enter with nothing lit does nothing
    };
    for (const Case& c : cases) {
        NewForms();
        Keys(c.keys);
        EXPECT_EQ(Menu_Show(10, 10, "Open|-|Save|Quit"), c.result);
    }
    game.gameId = 5;
    NewForms();
    Keys({Type("Al"), Type("\b"), Type("n"), Key(13)});
    Highscore_Show(40);
    EXPECT_EQ(Highscore_Read(1), (RHighscoreEntry{"An", 40}));
}

} // namespace
} // namespace quarrow::test
