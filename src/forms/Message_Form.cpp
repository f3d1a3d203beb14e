/*
 * Shows a message panel with up to three captioned buttons and, for input, an edit line.
 * Message_Layout computes every rectangle from the settings and from measured metrics, and
 * TMessageForm rebuilds it on each draw and mouse event. Buttons report 1 to 3 through `result`,
 * while Escape and close report 0. Message_Show and Message_Input run the form modally or, when it
 * does not run, take a scripted answer instead.
 */
#include "forms/Message_Form.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "world/Run_Global.h"

#include <algorithm>

namespace quarrow {

namespace {

constexpr int32_t kVkBack = 8, kVkEnter = 13, kVkEscape = 27, kVkSpace = 32;
// The built-in pictures: a slate panel with a light edge, grey buttons.
constexpr int32_t kPanelColour = 0x483830, kPanelEdge = 0x9C8C80;
constexpr int32_t kCaptionColour = 0x6E4A1E;
constexpr int32_t kButtonColours[3] = {0xC8C8C8, 0xE6E6E6, 0xA0A0A0};
constexpr int32_t kButtonEdge = 0x505050;
constexpr int32_t kSelectionColour = 0xD77800;

// 1-based index of the first non-empty caption, -1 when all three are empty.
int32_t FirstVisible(const std::array<std::string, 3>& captions) {
    for (int32_t i = 0; i < 3; ++i)
        if (!captions[size_t(i)].empty()) return i + 1;
    return -1;
}

// Only virtual-key codes of capital letters and digits count as button hotkeys.
bool HotKeyOf(int32_t vk) {
    return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
}

RTextPaint Paint(int32_t colour, double alpha) {
    RTextPaint p;
    p.color = Draw_ColorWord(colour, alpha);
    return p;
}

// The setting scaled so that 255 gives full opacity 1.0.
double Alpha() {
    return Forms().message.alpha / 255.0;
}

} // namespace

RMessageLayout Message_Layout(const RMessageSettings& s, const RMessageMetrics& m, bool input) {
    RMessageLayout l;
    // Without a set width, the panel is as wide as the background picture.
    const int32_t width = s.width > 0 ? s.width : m.pictureWidth;
    l.label = {24, 16, width - 48, 0};
    // The label is inset 24 on each side, and its height comes from wrapping the text at that
    // width, or 0 when no measure is given.
    l.label.h = m.labelHeight ? m.labelHeight(l.label.w) : 0;
    int32_t height = s.height;
    // Automatic height: label plus 48 plus the button height, and 16 plus the edit height more for
    // input. Example: label 40 and buttons 30 give 118; with a 24-high edit it is 158.
    if (height <= 0) {
        height = l.label.h + 48 + m.buttonHeight;
        if (input) height += m.editHeight + 16;
    }
    // Buttons sit 16 above the bottom, left, centred and right, and the edit line sits 16 above
    // them.
    const int32_t top = height - 16 - m.buttonHeight;
    l.buttons[0] = {24, top, m.buttonWidth, m.buttonHeight};
    l.buttons[1] = {(width - m.buttonWidth) / 2, top, m.buttonWidth, m.buttonHeight};
    l.buttons[2] = {width - m.buttonWidth - 24, top, m.buttonWidth, m.buttonHeight};
    l.edit = {24, top - m.editHeight - 16, width - 48, m.editHeight};
    const int32_t bar = s.captionShown ? kCaptionBar : 0;
    l.frame.w = width;
    l.frame.h = height + bar;
    // A negative position centres the panel. Example: width 300 and height 118 on 800x600 with no
    // caption bar give x 250, y 241.
    l.frame.x = s.x >= 0 ? s.x : (m.screenWidth - l.frame.w) / 2;
    l.frame.y = s.y >= 0 ? s.y : (m.screenHeight - l.frame.h) / 2;
    l.client = {l.frame.x, l.frame.y + bar, width, height};
    // Inner boxes are computed relative to the client area and only here moved to screen
    // coordinates.
    for (RFormRect* r : {&l.label, &l.buttons[0], &l.buttons[1], &l.buttons[2], &l.edit}) {
        r->x += l.client.x;
        r->y += l.client.y;
    }
    return l;
}

int32_t Message_KeyChoice(const std::array<std::string, 3>& captions, bool input, int32_t vk,
                          bool alt) {
    // Returns 0 for Escape, a button number for a choice, and -1 when the key does nothing.
    if (vk == kVkEscape) return 0;
    // In an input form Space is typed into the edit line, so only Enter picks the first visible
    // button there.
    if (vk == kVkEnter || (vk == kVkSpace && !input)) return FirstVisible(captions);
    // With an edit line, plain letters are text, so hotkeys need Alt.
    if ((!input || alt) && HotKeyOf(vk))
        for (int32_t i = 0; i < 3; ++i)
            if (!captions[size_t(i)].empty() && Caption_HotKey(captions[size_t(i)]) == vk)
                return i + 1;
    return -1;
}

TMessageForm::TMessageForm(std::string text, std::array<std::string, 3> captions, bool input,
                           std::string editText)
    : edit(std::move(editText)), text_(std::move(text)), captions_(std::move(captions)),
      input_(input) {
    // A blank at the end, so that wrapping measures the last word too.
    text_ += ' ';
}

RMessageLayout TMessageForm::Layout() const {
    CForms& f = Forms();
    const RMessageSettings& s = f.message;
    RMessageMetrics m;
    if (const CBackground* b = GameBackground(s.background); b && b->image.width > 0)
        m.pictureWidth = b->image.width;
    if (const CSprite* sp = GameSprite(s.buttonSprite)) {
        m.buttonWidth = sp->Width();
        m.buttonHeight = sp->Height();
    }
    m.editHeight = Font_LineHeight(f.Font(s.inputFont)) + 8;
    m.screenWidth = Display().renderWidth;
    m.screenHeight = Display().renderHeight;
    const CFont& font = f.Font(s.textFont);
    const std::string& text = text_;
    // The lambda refers to local references, so it is used only within the Message_Layout call
    // below.
    m.labelHeight = [&font, &text](int32_t width) { return Text_Height(font, text, -1, width); };
    return Message_Layout(s, m, input_);
}

void TMessageForm::Draw() {
    CForms& f = Forms();
    const RMessageSettings& s = f.message;
    const double a = Alpha();
    const RMessageLayout l = Layout();
    if (s.captionShown) {
        const RFormRect bar{l.frame.x, l.frame.y, l.frame.w, kCaptionBar};
        Forms_Fill(bar, kCaptionColour, a);
        Text_Draw(f.Font({"Arial", 9, 0xFFFFFF, 1}), bar.x + 6, bar.y + kCaptionBar / 2, s.caption,
                  -1, -1, kAlignLeft, kAlignMiddle, Paint(0xFFFFFF, a));
    }
    // Falls back to a plain framed panel when the background cannot be drawn.
    if (!Forms_DrawBackground(s.background, l.client, a)) {
        Forms_Fill(l.client, kPanelColour, a);
        Forms_Frame(l.client, kPanelEdge, a);
    }
    Text_Draw(f.Font(s.textFont), l.label.x, l.label.y, text_, -1, l.label.w, kAlignLeft, kAlignTop,
              Paint(s.textFont.color, a));
    if (input_) {
        Forms_Fill(l.edit, s.inputColor, a);
        Forms_Frame(l.edit, kButtonEdge, a);
        const CFont& font = f.Font(s.inputFont);
        // The end of a long text stays in view.
        std::string shown = edit;
        while (!shown.empty() && Font_StringWidth(font, shown) > l.edit.w - 8) shown.erase(0, 1);
        const int32_t tw = Font_StringWidth(font, shown);
        const int32_t th = Font_LineHeight(font);
        const int32_t ty = l.edit.y + (l.edit.h - th) / 2;
        // A selection covers the whole shown text, and the caret after the text appears only when
        // nothing is selected.
        if (selected && !shown.empty()) Forms_Fill({l.edit.x + 4, ty, tw, th}, kSelectionColour, a);
        Text_Draw(font, l.edit.x + 4, ty, shown, -1, -1, kAlignLeft, kAlignTop,
                  Paint(s.inputFont.color, a));
        if (!selected) Forms_Fill({l.edit.x + 4 + tw, ty, 1, th}, s.inputFont.color, a);
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (captions_[size_t(i)].empty()) continue;
        const RFormRect& r = l.buttons[size_t(i)];
        // Button state 2 pressed, 1 under the mouse, 0 otherwise; it picks the sprite frame or the
        // fallback colour.
        const int32_t state = pressed_ == i + 1 ? 2 : over_ == i + 1 ? 1 : 0;
        if (!Forms_DrawSprite(s.buttonSprite, state, r, a)) {
            Forms_Fill(r, kButtonColours[state], a);
            Forms_Frame(r, kButtonEdge, a);
        }
        const int32_t colour = over_ == i + 1 ? s.mouseColor : s.buttonFont.color;
        Text_Draw(f.Font(s.buttonFont), r.x + r.w / 2, r.y + r.h / 2,
                  Caption_Text(captions_[size_t(i)]), -1, -1, kAlignCenter, kAlignMiddle,
                  Paint(colour, a));
    }
}

void TMessageForm::Choose(int32_t button) {
    result = button;
    done = true;
}

void TMessageForm::Key(int32_t vk, bool alt) {
    const int32_t choice = Message_KeyChoice(captions_, input_, vk, alt);
    if (choice >= 0) Choose(choice);
}

void TMessageForm::Char(uint8_t c) {
    if (!input_) return;
    // With a selection, backspace clears the whole text and typing replaces it; either way the
    // selection ends.
    if (c == kVkBack) {
        if (selected)
            edit.clear();
        else if (!edit.empty())
            edit.pop_back();
        selected = false;
    } else if (c >= 32) {
        if (selected) edit.clear();
        edit += char(c);
        selected = false;
    }
}

void TMessageForm::MouseMove(int32_t x, int32_t y) {
    const RMessageLayout l = Layout();
    over_ = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (!captions_[size_t(i)].empty() && l.buttons[size_t(i)].Contains(x, y)) over_ = i + 1;
}

void TMessageForm::MouseButton(int32_t x, int32_t y, bool down) {
    // Refreshes `over_` first, so both press and release are tested against the button under the
    // pointer.
    MouseMove(x, y);
    if (down) {
        pressed_ = over_;
    } else {
        // A click counts only when released over the same button it was pressed on.
        if (pressed_ != 0 && pressed_ == over_) Choose(pressed_);
        pressed_ = 0;
    }
}

void TMessageForm::CloseRequest() {
    // Closing the window counts like Escape.
    Choose(0);
}

int32_t Message_Show(std::string_view text, const std::array<std::string, 3>& captions) {
    if (!Forms_Begin()) return 0;
    TMessageForm form(std::string(text), captions, false, std::string());
    if (!Forms_RunModal(form)) {
        // Defaults to the first visible button, or 0 when there is none.
        form.result = std::max(FirstVisible(captions), 0);
        if (std::optional<RAnswer> a = Forms_TakeAnswer()) {
            int32_t chosen = -1;
            // The first caption the answer names wins; an answer naming none is reported and the
            // default is kept.
            for (int32_t i = 0; i < 3 && chosen < 0; ++i)
                if (!captions[size_t(i)].empty() &&
                    Answer_NamesButton(a->text, captions[size_t(i)]))
                    chosen = i + 1;
            if (chosen > 0)
                form.result = chosen;
            else
                Forms_Misfit(*a, "no button \"" + a->text + "\" in this message");
        }
    }
    Forms_End();
    return form.result;
}

std::string Message_Input(std::string_view text, std::string_view def) {
    if (!Forms_Begin()) return std::string(def);
    TMessageForm form(std::string(text), {"", "OK", ""}, true, std::string(def));
    // A scripted answer replaces the whole edit text.
    if (!Forms_RunModal(form))
        if (std::optional<RAnswer> a = Forms_TakeAnswer()) form.edit = a->text;
    Forms_End();
    // The edited text is returned whichever way the form closed, Escape included.
    return form.edit;
}

} // namespace quarrow
