// The message box, questions, input and menus as the scripts see them, answered from an
// answers text or by their defaults; the answers file's own rules; the layout and keys of the
// message box and the items of a menu, worked out by hand.
#include "Forms_Fixture.h"

#include "forms/Error_Form.h"
#include "forms/Forms_Answers.h"
#include "forms/Forms_Modal.h"
#include "forms/Menu_Form.h"
#include "forms/Message_Form.h"
#include "world/IO_Main.h"

namespace quarrow::test {
namespace {

TEST(AnswersFile, SkipsBlankAndCommentLinesAndCountsEveryLine) {
    CAnswers answers;
    EXPECT_FALSE(answers.Active());
    answers.SetText("a.txt", "Yes\r\n\n# a comment\n#\n  \n#7\nrest of the line \nNo");
    EXPECT_TRUE(answers.Active());
    // Trailing spaces are kept ("rest of the line "), while lines of only spaces are dropped, so
    // answers are not trimmed when returned.
    const std::pair<std::string, int32_t> expected[] = {
        {"Yes", 1}, {"#7", 6}, {"rest of the line ", 7}, {"No", 8}};
    for (const auto& [text, line] : expected) {
        const std::optional<RAnswer> a = answers.Next();
        ASSERT_TRUE(a.has_value()) << text;
        EXPECT_EQ(a->text, text);
        EXPECT_EQ(a->line, line) << text;
    }
    // Once every answer is taken, Next() returns no value rather than starting over.
    EXPECT_FALSE(answers.Next().has_value());
    EXPECT_EQ(answers.Misfit({"Maybe", 12}, "no button"), "a.txt:12: no button");
}

TEST(AnswersFile, CaptionsHotKeysAndNumbers) {
    // The hot key is the character after the last '&', upper-cased, so "a&b&c" gives 'C'; no '&',
    // or an '&' at the end, gives 0.
    EXPECT_EQ(Caption_HotKey("&Retry"), 'R');
    EXPECT_EQ(Caption_HotKey("Re&try"), 'T');
    EXPECT_EQ(Caption_HotKey("a&b&c"), 'C'); // the last "&"
    EXPECT_EQ(Caption_HotKey("OK"), 0);
    EXPECT_EQ(Caption_HotKey("End&"), 0);
    // Caption_Text drops a single '&' and turns "&&" into one literal '&'.
    EXPECT_EQ(Caption_Text("&Save && quit"), "Save & quit");
    // An answer names a button when, trimmed and ignoring case, it equals the caption without its
    // '&'. A prefix such as "Re" is not enough, and an empty answer names no button even when the
    // caption is empty.
    EXPECT_TRUE(Answer_NamesButton("retry", "&Retry"));
    EXPECT_TRUE(Answer_NamesButton(" YES ", "Yes"));
    EXPECT_FALSE(Answer_NamesButton("Re", "&Retry"));
    EXPECT_FALSE(Answer_NamesButton("", ""));
    // Answer_Integer trims spaces and takes one optional sign. Fractions, letters, an empty text,
    // two signs and values beyond int32 give no value, while the lowest int32 is still accepted.
    const std::pair<const char*, std::optional<int32_t>> numbers[] = {{"12", 12},
                                                                      {" -3 ", -3},
                                                                      {"+4", 4},
                                                                      {"abc", std::nullopt},
                                                                      {"1.5", std::nullopt},
                                                                      {"", std::nullopt},
                                                                      {"-+1", std::nullopt},
                                                                      {"2147483648", std::nullopt},
                                                                      {"-2147483648", INT32_MIN}};
    for (const auto& [text, value] : numbers) EXPECT_EQ(Answer_Integer(text), value) << text;
}

// The layout with a label of `lines` lines of 15 pixels, on a region of 640 x 480.
RMessageLayout LayoutOf(const RMessageSettings& s, int32_t lines, bool input) {
    // The edit box is 22 high, and labelHeight ignores its argument and returns 15 pixels a line,
    // so the layout can be checked without a font.
    RMessageMetrics m;
    m.editHeight = 22;
    m.screenWidth = 640;
    m.screenHeight = 480;
    m.labelHeight = [lines](int32_t) { return 15 * lines; };
    return Message_Layout(s, m, input);
}

// More traced values: an input box adds the edit's 22 plus 16 (38). Three lines give 45 + 72 = 117
// high, placed at (480 - 117) / 2 = 181. A fixed height of 200 puts the buttons at 140 + 160 = 300
// and the edit 38 above them at 262, the same gap as 243 - 38 = 205 in the defaults.
TEST(MessageLayout, WorkedOutByHand) {
    struct Case {
        const char* what;
        std::function<void(RMessageSettings&)> set;
        int32_t lines;
        bool input;
        RFormRect frame, label, button1, button2, button3, edit;
    };
    // Width 360: label 24..336; one line: height 15 + 48 + 24 = 87, buttons at 87 - 40 = 47;
    // centred on 640 x 480: (140, 196).
    const Case cases[] = {
        {"defaults",
         [](RMessageSettings&) {},
         1,
         false,
         {140, 196, 360, 87},
         {164, 212, 312, 15},
         {164, 243, 80, 24},
         {280, 243, 80, 24},
         {396, 243, 80, 24},
         {164, 205, 312, 22}},
        {"input box: 38 more",
         [](RMessageSettings&) {},
         1,
         true,
         {140, 177, 360, 125},
         {164, 193, 312, 15},
         {164, 262, 80, 24},
         {280, 262, 80, 24},
         {396, 262, 80, 24},
         {164, 224, 312, 22}},
        {"three lines",
         [](RMessageSettings&) {},
         3,
         false,
         {140, 181, 360, 117},
         {164, 197, 312, 45},
         {164, 258, 80, 24},
         {280, 258, 80, 24},
         {396, 258, 80, 24},
         {164, 220, 312, 22}},
        {"size (-1, 200): automatic width",
         [](RMessageSettings& s) { s.height = 200; },
         1,
         false,
         {140, 140, 360, 200},
         {164, 156, 312, 15},
         {164, 300, 80, 24},
         {280, 300, 80, 24},
         {396, 300, 80, 24},
         {164, 262, 312, 22}},
        {"width 201 and a position",
         [](RMessageSettings& s) {
             // At width 201 the label is 201 - 48 = 153 wide. The first button sits 24 in (34),
             // the third 24 from the right (10 + 201 - 24 - 80 = 107), and the middle one is
             // centred (10 + (201 - 80) / 2 = 70).
             s.width = 201;
             s.x = 10;
             s.y = 20;
         },
         1,
         false,
         {10, 20, 201, 87},
         {34, 36, 153, 15},
         {34, 67, 80, 24},
         {70, 67, 80, 24},
         {107, 67, 80, 24},
         {34, 29, 153, 22}},
        {"caption bar above the client",
         [](RMessageSettings& s) {
             // The 20-pixel caption bar adds to the frame (87 + 20 = 107), and y places the
             // frame's top. The client starts 20 down, so the label is at 20 + 16 = 36 and the
             // buttons at 107 - 40 = 67.
             s.captionShown = true;
             s.y = 0;
         },
         1,
         false,
         {140, 0, 360, 107},
         {164, 36, 312, 15},
         {164, 67, 80, 24},
         {280, 67, 80, 24},
         {396, 67, 80, 24},
         {164, 29, 312, 22}},
    };
    // Each case starts from default settings, which give the automatic width of 360 and a centred
    // position.
    for (const Case& c : cases) {
        RMessageSettings s;
        c.set(s);
        const RMessageLayout l = LayoutOf(s, c.lines, c.input);
        EXPECT_EQ(l.frame, c.frame) << c.what;
        EXPECT_EQ(l.label, c.label) << c.what;
        EXPECT_EQ(l.buttons[0], c.button1) << c.what;
        EXPECT_EQ(l.buttons[1], c.button2) << c.what;
        EXPECT_EQ(l.buttons[2], c.button3) << c.what;
        EXPECT_EQ(l.edit, c.edit) << c.what;
    }
}

// Results count buttons 1 to 3, with 0 for Esc and -1 for a key that chooses nothing.
TEST(MessageKeys, ChooseButtons) {
    const std::array<std::string, 3> retry{"&Abort", "&Retry", "&Ignore"};
    const std::array<std::string, 3> middle{"", "OK", ""};
    const std::array<std::string, 3> none{"", "", ""};
    struct Case {
        const std::array<std::string, 3>* captions;
        bool input;
        int32_t vk;
        bool alt;
        int32_t choice;
    };
    // Esc gives 0 even with no buttons. Enter and Space take the first non-empty caption: button 2
    // when only the middle one shows, -1 when none does. A letter needs a '&' in a caption, and
    // with an input box it also needs Alt, while Space there chooses nothing.
    const Case cases[] = {
        {&retry, false, 27, false, 0},    {&retry, false, 13, false, 1},
        {&retry, false, 32, false, 1},    {&retry, false, 'R', false, 2},
        {&retry, false, 'I', false, 3},   {&retry, false, 'X', false, -1},
        {&retry, true, 'R', false, -1},   {&retry, true, 'R', true, 2},
        {&retry, true, 32, false, -1},    {&middle, false, 13, false, 2},
        {&middle, false, 'O', false, -1}, {&none, false, 13, false, -1},
        {&none, false, 27, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Message_KeyChoice(*c.captions, c.input, c.vk, c.alt), c.choice)
            << (*c.captions)[1] << " input " << c.input << " key " << c.vk << " alt " << c.alt;
}

// Each "-" item is a separator with number -1 and no key, and the rest are numbered from 0 past
// them. Each other item gets the first letter of its caption not taken by an earlier item.
// "&Options" loses its '&' and, with O already Open's, gets P; "Other" gets T; "?" has no letter
// and gets 0.
TEST(MenuItems, SeparatorsHaveNoNumberAndKeysAreAssigned) {
    const std::vector<RMenuItem> items = Menu_Items("Open|-|Save|Quit|&Options|Other|?");
    ASSERT_EQ(items.size(), 7u);
    const std::pair<int32_t, uint8_t> expected[] = {{0, 'O'}, {-1, 0},  {1, 'S'}, {2, 'Q'},
                                                    {3, 'P'}, {4, 'T'}, {5, 0}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].number, expected[i].first) << i;
        EXPECT_EQ(items[i].accelerator, expected[i].second) << i;
    }
    EXPECT_EQ(items[4].caption, "Options");
    // Rows of 20, a separator of 7, inside a 2-pixel edge; kept inside the region.
    const RMenuLayout l = Menu_Layout(Menu_Items("A|-|B"), 590, 5, 30, 20, 640, 480);
    EXPECT_EQ(l.frame, (RFormRect{578, 5, 62, 51}));
    ASSERT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.rows[0], (RFormRect{580, 7, 58, 20}));
    EXPECT_EQ(l.rows[1], (RFormRect{580, 27, 58, 7}));
    EXPECT_EQ(l.rows[2], (RFormRect{580, 34, 58, 20}));
}

// ---- the functions, answered ----

class DialogFunctions : public FormsTest {};

TEST_F(DialogFunctions, EachKindWithItsAnswerAndItsDefault) {
    struct Case {
        const char* code;
        const char* answers; // null: no answers file
        const char* result;  // as string(...)
    };
    // Defaults: show_message gives 0, a question 1, show_message_ext the first non-empty caption's
    // number (0 with none), get_integer its default rounded (7.6 to 8), and show_menu_pos its
    // default even when a string. An answer that is no integer, or "-1" for a menu, falls back to
    // the default without a stop. "2" picks Quit, as the items are numbered 0 to 2 past the
    // separator.
    const Case cases[] = {
        {"show_message('hi')", nullptr, "0"},
        {"show_message(3.5)", "ok", "0"},
        {"show_question('?')", nullptr, "1"},
        {"show_question('?')", "Yes", "1"},
        {"show_question('?')", "no", "0"},
        {"show_message_ext('x', '&Abort', '&Retry', '')", nullptr, "1"},
        {"show_message_ext('x', '&Abort', '&Retry', '')", "retry", "2"},
        {"show_message_ext('x', '', '', 'Go')", nullptr, "3"},
        {"show_message_ext('x', '', '', '')", nullptr, "0"},
        {"get_integer('n', 7.6)", nullptr, "8"},
        {"get_integer('n', 7.6)", "letters", "8"},
        {"get_integer('n', 7.6)", " -12 ", "-12"},
        {"get_string('s', 'def')", nullptr, "def"},
        {"get_string('s', 'def')", "typed text ", "typed text "},
        {"show_menu('Open|-|Save|Quit', 9)", nullptr, "9"},
        {"show_menu('Open|-|Save|Quit', 9)", "2", "2"},
        {"show_menu('Open|-|Save|Quit', 9)", "-1", "9"},
        {"show_menu_pos(5, 5, 'Open|-|Save|Quit', 'none')", "0", "0"},
        {"show_menu_pos(5, 5, 'Open|-|Save|Quit', 'none')", nullptr, "none"},
    };
    for (const Case& c : cases) {
        NewForms();
        if (c.answers) Answers(c.answers);
        EXPECT_EQ(Str(std::string("string(") + c.code + ")"), c.result)
            << c.code << " answered " << (c.answers ? c.answers : "(default)");
        // Every answer here fits, so stopMessage stays empty and no error is left behind.
        EXPECT_EQ(forms->stopMessage, "") << c.code;
        EXPECT_EQ(TakeError(), "") << c.code;
    }
}

TEST_F(DialogFunctions, AnswersAreTakenInOrderAndAMisfitStopsTheRun) {
    Answers("# the first question\nYes\n\nNo\nretry\nMaybe\nYes\n");
    EXPECT_EQ(Real("show_question('a')"), 1);
    EXPECT_EQ(Real("show_question('b')"), 0);
    // "retry" matches "&Retry" despite the case and the '&', giving button 2.
    EXPECT_EQ(Real("show_message_ext('c', 'OK', '&Retry', '')"), 2);
    EXPECT_EQ(forms->stopMessage, "");
    // "Maybe" is no button of a question: line 6 stops the run, the dialog gives its default
    // and later dialogs take no more lines.
    EXPECT_EQ(Real("show_question('d')"), 1);
    EXPECT_EQ(forms->stopMessage, "answers.txt:6: no button \"Maybe\" in this message");
    // A misfit also sets the world's pending change to kChangeAbort.
    EXPECT_EQ(World().pendingChange, kChangeAbort);
    // After the stop, dialogs answer with defaults, and the first stop message is kept.
    EXPECT_EQ(Real("show_question('e')"), 1);
    EXPECT_EQ(forms->stopMessage, "answers.txt:6: no button \"Maybe\" in this message");

    struct Misfit {
        const char* code;
        const char* line;
        const char* message;
    };
    const Misfit misfits[] = {
        {"show_message('x')", "Cancel", "answers.txt:1: no button \"Cancel\" in this message"},
        {"show_message_ext('x', '', '', '')", "OK",
         "answers.txt:1: no button \"OK\" in this message"},
        {"show_menu('A|-|B', 0)", "2", "answers.txt:1: no item \"2\" in this menu"},
        {"show_menu('A|-|B', 0)", "first", "answers.txt:1: no item \"first\" in this menu"},
    };
    for (const Misfit& m : misfits) {
        NewForms();
        Answers(m.line);
        Call(m.code);
        EXPECT_EQ(forms->stopMessage, m.message) << m.code;
    }
}

TEST_F(DialogFunctions, InputIsClearedAfterEveryDialog) {
    const char* dialogs[] = {"show_message('x')",   "show_question('x')",
                             "get_integer('x', 1)", "get_string('x', '')",
                             "show_menu('a|b', 0)", "show_message_ext('x', 'a', 'b', 'c')"};
    // Each dialog is entered with key A down, a character typed and a mouse button held, checked
    // before the call.
    for (const char* code : dialogs) {
        Input_KeyDown('A');
        Input_Char('a');
        Input_ButtonDown(1);
        ASSERT_EQ(Real("keyboard_check(ord('A'))"), 1) << code;
        Call(code);
        // After every kind of dialog, the key, the mouse button and keyboard_string are all
        // cleared.
        EXPECT_EQ(Real("keyboard_check(ord('A'))"), 0) << code;
        EXPECT_EQ(Real("mouse_check_button(mb_left)"), 0) << code;
        EXPECT_EQ(Str("keyboard_string"), "") << code;
    }
}

TEST_F(DialogFunctions, ADialogInADrawEventOrOverAnotherIsRefused) {
    Answers("No\nNo\nNo\n");
    forms->showing = 1;
    EXPECT_EQ(Real("show_question('x')"), 0); // Esc's answer
    EXPECT_EQ(TakeError(), "A dialog cannot open while another one is showing.");
    forms->showing = 0;
    // eventType 8 together with a raised eventDepth counts as a draw event. Both are put back
    // afterwards so that the last question may open.
    ErrorContext().eventType = 8;
    ++World().eventDepth;
    EXPECT_EQ(Str("get_string('x', 'kept')"), "kept");
    EXPECT_EQ(TakeError(), "A dialog cannot open in a draw event.");
    --World().eventDepth;
    ErrorContext().eventType = 0;
    // No line was taken by the refused ones.
    EXPECT_EQ(Real("show_question('x')"), 0);
    EXPECT_EQ(forms->answers.Next()->line, 2);
}

TEST_F(DialogFunctions, MessageSettings) {
    // Alpha is scaled to 0..255 and clamped: 0.5 gives 128, 7 gives 255 and -1 gives 0.
    Call("message_alpha(0.5)");
    EXPECT_EQ(forms->message.alpha, 128);
    Call("message_alpha(7)");
    EXPECT_EQ(forms->message.alpha, 255);
    Call("message_alpha(-1)");
    EXPECT_EQ(forms->message.alpha, 0);
    Call("message_size(-1, 200)");
    EXPECT_EQ(forms->message.width, -1);
    EXPECT_EQ(forms->message.height, 200);
    Call("message_position(3, 4)");
    EXPECT_EQ(forms->message.x, 3);
    EXPECT_EQ(forms->message.y, 4);
    Call("message_caption(1, 'Title')");
    EXPECT_TRUE(forms->message.captionShown);
    EXPECT_EQ(forms->message.caption, "Title");
    Call("message_text_font('Liberation Serif', 14, c_red, 2)");
    // c_red is 0x0000FF, because colours are held as 0xBBGGRR.
    EXPECT_EQ(forms->message.textFont, (RFormFont{"Liberation Serif", 14, 0x0000FF, 2}));
    // Negative size and colour and an unknown style keep what was there.
    Call("message_text_font('Liberation Mono', -1, -1, 9)");
    EXPECT_EQ(forms->message.textFont, (RFormFont{"Liberation Mono", 14, 0x0000FF, 2}));
    Call("message_input_color(c_blue)");
    EXPECT_EQ(forms->message.inputColor, 0xFF0000);
    // Setting a background or button sprite that does not exist is an error and leaves both at -1.
    Call("message_background(5)");
    EXPECT_EQ(TakeError(), "Trying to set a non-existing message background");
    Call("message_button(5)");
    EXPECT_EQ(TakeError(), "Trying to set a non-existing message button");
    EXPECT_EQ(forms->message.background, -1);
    EXPECT_EQ(forms->message.buttonSprite, -1);
}

TEST_F(DialogFunctions, ClipboardWithoutADesktop) {
    // With no desktop, the clipboard is held in the dialogs' state and starts empty. chr(233) is
    // stored and returned as the single byte 0xE9.
    EXPECT_EQ(Real("clipboard_has_text()"), 0);
    Call("clipboard_set_text('caf' + chr(233))");
    EXPECT_EQ(Real("clipboard_has_text()"), 1);
    EXPECT_EQ(Str("clipboard_get_text()"), "caf\xE9");
}

// ---- the error form ----

class ErrorFormTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Every error shown is recorded, flattened, in errors and then passed on to the real error
        // form, so the answers text decides its result.
        ErrorHooks().show = [this](const std::string& text, bool allowIgnore) {
            errors.push_back(Flat(text));
            return ErrorForm_Show(text, allowIgnore);
        };
    }
};

// A second argument of 1 makes the error fatal: then the default is Abort and Ignore is no button,
// so "Ignore" stops the run yet still aborts. Otherwise the default is Ignore, and "Retry",
// offered in neither case, stops the run without aborting.
TEST_F(ErrorFormTest, AnswersAbortOrIgnore) {
    struct Case {
        const char* answers;
        const char* code;
        bool aborting;
        const char* stop;
    };
    const Case cases[] = {
        {nullptr, "show_error('a', 0)", false, ""},
        {"Ignore", "show_error('a', 0)", false, ""},
        {"abort", "show_error('a', 0)", true, ""},
        {nullptr, "show_error('a', 1)", true, ""},
        {"Abort", "show_error('a', 1)", true, ""},
        {"Ignore", "show_error('a', 1)", true,
         "answers.txt:1: no button \"Ignore\" in the error form"},
        {"Retry", "show_error('a', 0)", false,
         "answers.txt:1: no button \"Retry\" in the error form"},
    };
    for (const Case& c : cases) {
        // The error state, pending change and dialogs' state are reset so that one case's abort
        // does not carry into the next.
        ResetErrorState();
        World().pendingChange = kChangeNone;
        NewForms();
        if (c.answers) Answers(c.answers);
        Call(c.code);
        EXPECT_EQ(Aborting(), c.aborting) << c.code << " " << (c.answers ? c.answers : "-");
        EXPECT_EQ(forms->stopMessage, c.stop) << c.code;
    }
    ResetErrorState();
}

TEST_F(ErrorFormTest, MemoCopyAndClear) {
    std::vector<std::string> memo;
    // Appending adds an empty line and a rule of 43 underscores, then the text split at "\r\n",
    // "\r" or "\n".
    ErrorForm_Append(memo, "first\r\nsecond\rthird");
    const std::vector<std::string> want{"", std::string(43, '_'), "first", "second", "third"};
    EXPECT_EQ(memo, want);
    Call("show_error('one', 0)");
    Call("show_error('two', 0)");
    // Each show_error appends at least three lines, so two give six or more, with the newest text
    // last.
    ASSERT_GE(forms->errorMemo.size(), 6u);
    EXPECT_EQ(forms->errorMemo.back(), "two");
    TErrorForm form(true);
    // Copy puts the whole memo, joined by ErrorForm_Text, on the clipboard and leaves the form
    // open; Clear then empties the memo.
    form.Press(EErrorButton::Copy);
    EXPECT_EQ(forms->clipboard, ErrorForm_Text(forms->errorMemo));
    EXPECT_NE(forms->clipboard.find("one"), std::string::npos);
    EXPECT_FALSE(form.done);
    form.Press(EErrorButton::Clear);
    EXPECT_TRUE(forms->errorMemo.empty());
    // A form built with false offers no Ignore, so pressing it leaves the form open; Esc closes it
    // and counts as Abort.
    TErrorForm fatal(false);
    fatal.Press(EErrorButton::Ignore); // not offered
    EXPECT_FALSE(fatal.done);
    fatal.Key(27, false);
    EXPECT_TRUE(fatal.done);
    EXPECT_TRUE(fatal.abort);
}

} // namespace
} // namespace quarrow::test
