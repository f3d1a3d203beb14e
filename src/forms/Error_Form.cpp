/*
 * Draws and runs the modal error dialog over a growing memo of messages kept in Forms().errorMemo.
 * ErrorForm_Show appends the message, then either runs the form modally, where keys, mouse and
 * close requests all end in Press, or settles the choice from a queued answer when the form cannot
 * be drawn. Frame and Buttons work out the layout from the display size on each call, so drawing
 * and hit-testing agree. The result is whether to abort.
 */
#include "forms/Error_Form.h"

#include "data/Font_Class.h"
#include "data/Text_Encoding.h"
#include "forms/Forms_State.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"

#include <algorithm>

namespace quarrow {

namespace {

constexpr int32_t kVkEnter = 13, kVkEscape = 27;
constexpr int32_t kBar = 20, kButtonW = 80, kButtonH = 24;
constexpr int32_t kFormColour = 0xF0F0F0, kEdge = 0x808080, kCaption = 0x6E4A1E;
constexpr const char* kCaptions[4] = {"&Abort", "&Ignore", "&Copy", "C&lear"};
const RFormFont kMemoFont{"Courier New", 12, 0x000000, 0};
const RFormFont kButtonFont{"Arial", 10, 0x000000, 0};

RTextPaint Paint(int32_t colour) {
    RTextPaint p;
    p.color = Draw_ColorWord(colour, 1);
    return p;
}

} // namespace

void ErrorForm_Append(std::vector<std::string>& memo, const std::string& text) {
    memo.emplace_back();
    // Each message starts with an empty line and a rule of 43 underscores. It then adds one memo
    // line per CR-separated piece, with LF dropped, so "a\r\nb" adds "", the rule, "a" and "b".
    memo.emplace_back(43, '_');
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            memo.push_back(std::move(line));
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
    memo.push_back(std::move(line));
}

std::string ErrorForm_Text(const std::vector<std::string>& memo) {
    std::string all;
    for (size_t i = 0; i < memo.size(); ++i) {
        // Lines are joined with CR LF, with no line end after the last.
        if (i > 0) all += "\r\n";
        all += memo[i];
    }
    return all;
}

RFormRect TErrorForm::Frame() const {
    const int32_t sw = Display().renderWidth, sh = Display().renderHeight;
    const int32_t w = kErrorFormWidth, h = kErrorFormHeight + kBar;
    // The form is centred in the render area and clamped at 0 when the display is smaller than the
    // form.
    return {std::max(0, (sw - w) / 2), std::max(0, (sh - h) / 2), w, h};
}

std::array<RFormRect, 4> TErrorForm::Buttons() const {
    const RFormRect f = Frame();
    std::array<RFormRect, 4> b{};
    const int32_t top = f.y + f.h - 8 - kButtonH;
    // The Ignore slot stays an all-zero rectangle when ignoring is not allowed, and a zero width
    // marks a missing button for Draw and MouseMove. Slots sit 88 pixels apart, 8 pixels above the
    // bottom edge.
    for (int32_t i = 0; i < 4; ++i)
        if (i != 1 || allowIgnore_)
            b[size_t(i)] = {f.x + 8 + i * (kButtonW + 8), top, kButtonW, kButtonH};
    return b;
}

void TErrorForm::Draw() {
    CForms& forms = Forms();
    const RFormRect f = Frame();
    Forms_Fill(f, kFormColour, 1);
    Forms_Frame(f, kEdge, 1);
    Forms_Fill({f.x, f.y, f.w, kBar}, kCaption, 1);
    Text_Draw(forms.Font({"Arial", 9, 0xFFFFFF, 1}), f.x + 6, f.y + kBar / 2, "Error Messages", -1,
              -1, kAlignLeft, kAlignMiddle, Paint(0xFFFFFF));
    const RFormRect memo{f.x + 8, f.y + kBar + 8, f.w - 16, f.h - kBar - 24 - kButtonH};
    Forms_Fill(memo, 0xFFFFFF, 1);
    Forms_Frame(memo, kEdge, 1);
    // The end of the list shows, as the memo scrolls to it.
    const CFont& font = forms.Font(kMemoFont);
    // lh is at least 1 so that the division below cannot be by zero.
    const int32_t lh = std::max(1, Font_LineHeight(font));
    const size_t rows = size_t(std::max(0, (memo.h - 4) / lh));
    const std::vector<std::string>& lines = forms.errorMemo;
    // Only the last rows lines are drawn. A memo 204 pixels high with 16-pixel lines fits 12 rows,
    // so of 30 lines those from index 18 on are shown.
    const size_t first = lines.size() > rows ? lines.size() - rows : 0;
    for (size_t i = first; i < lines.size(); ++i)
        Text_Draw(font, memo.x + 3, memo.y + 2 + int32_t(i - first) * lh, lines[i], -1, -1,
                  kAlignLeft, kAlignTop, Paint(0x000000));
    const std::array<RFormRect, 4> b = Buttons();
    for (int32_t i = 0; i < 4; ++i) {
        const RFormRect& r = b[size_t(i)];
        if (r.w == 0) continue;
        // The hovered button is drawn lighter, and Abort gets a black frame.
        Forms_Fill(r, over_ == i ? 0xE6E6E6 : 0xC8C8C8, 1);
        Forms_Frame(r, i == 0 ? 0x000000 : kEdge, 1);
        Text_Draw(forms.Font(kButtonFont), r.x + r.w / 2, r.y + r.h / 2, Caption_Text(kCaptions[i]),
                  -1, -1, kAlignCenter, kAlignMiddle, Paint(0x000000));
    }
}

void TErrorForm::Press(EErrorButton button) {
    CForms& f = Forms();
    switch (button) {
    case EErrorButton::Abort:
        abort = true;
        done = true;
        break;
    case EErrorButton::Ignore:
        // Ignore can still arrive from its hot key when it is not allowed, so it is refused here.
        if (!allowIgnore_) break;
        abort = false;
        done = true;
        break;
    case EErrorButton::Copy: {
        const std::string text = ErrorForm_Text(f.errorMemo);
        // With a host clipboard the text goes out as UTF-8. Otherwise the forms' own clipboard
        // keeps the Windows-1252 bytes.
        if (f.host.setClipboard)
            f.host.setClipboard(Windows1252ToUtf8(text));
        else
            f.clipboard = text;
        break;
    }
    case EErrorButton::Clear:
        // Clear empties the memo but leaves the form open.
        f.errorMemo.clear();
        break;
    case EErrorButton::None:
        break;
    }
}

void TErrorForm::Key(int32_t vk, bool) {
    // Enter and Escape both abort.
    if (vk == kVkEnter || vk == kVkEscape) {
        Press(EErrorButton::Abort);
        return;
    }
    for (int32_t i = 0; i < 4; ++i)
        if (Caption_HotKey(kCaptions[i]) == vk) Press(EErrorButton(i));
}

void TErrorForm::MouseMove(int32_t x, int32_t y) {
    const std::array<RFormRect, 4> b = Buttons();
    // over_ becomes the index of the button under the pointer, or -1 when there is none.
    over_ = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (b[size_t(i)].w > 0 && b[size_t(i)].Contains(x, y)) over_ = i;
}

void TErrorForm::MouseButton(int32_t x, int32_t y, bool down) {
    MouseMove(x, y);
    // A button fires on release over it; pressing down only updates the hover.
    if (!down && over_ >= 0) Press(EErrorButton(over_));
}

void TErrorForm::CloseRequest() {
    // Closing the window counts as Abort.
    Press(EErrorButton::Abort);
}

bool ErrorForm_Show(const std::string& text, bool allowIgnore) {
    CForms& f = Forms();
    // The message joins the memo before anything else, so it stays listed for later errors even
    // when the form is not drawn.
    ErrorForm_Append(f.errorMemo, text);
    TErrorForm form(allowIgnore);
    // The error display never refuses: in a draw event or over another dialog it is answered
    // as without a desktop.
    const bool drawn = Forms_Refusal().empty();
    bool answered = false;
    if (drawn) {
        // showing is raised only when the form is drawn, as is the Forms_End call below.
        ++f.showing;
        answered = Forms_RunModal(form);
    }
    if (!answered) {
        // Without an answer from the form, the default is to abort unless ignoring is allowed. A
        // queued answer may name Abort or, when allowed, Ignore. Anything else is reported as a
        // misfit and keeps the default.
        form.abort = !allowIgnore;
        if (std::optional<RAnswer> a = Forms_TakeAnswer()) {
            if (Answer_NamesButton(a->text, "Abort"))
                form.abort = true;
            else if (allowIgnore && Answer_NamesButton(a->text, "Ignore"))
                form.abort = false;
            else
                Forms_Misfit(*a, "no button \"" + a->text + "\" in the error form");
        }
    }
    if (drawn) Forms_End();
    return form.abort;
}

} // namespace quarrow
