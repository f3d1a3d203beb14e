/*
 * Turns a "|"-separated menu text into numbered items with accelerator keys and shows them as a
 * modal pop-up. Its layout is recomputed from the items, the menu font and the render size on
 * every draw and mouse event. Keys, mouse and close requests set `result` and `done`. Menu_Show
 * falls back to a scripted answer when the dialog does not run.
 */
#include "forms/Menu_Form.h"

#include "data/Font_Class.h"
#include "forms/Forms_Answers.h"
#include "forms/Forms_State.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"

#include <algorithm>

namespace quarrow {

namespace {

constexpr int32_t kVkEnter = 13, kVkEscape = 27, kVkUp = 38, kVkDown = 40;
constexpr int32_t kMenuColour = 0xF0F0F0, kMenuEdge = 0x808080, kTextColour = 0x000000;
constexpr int32_t kHighlightColour = 0xD77800, kHighlightText = 0xFFFFFF;
const RFormFont kMenuFont{"Arial", 10, kTextColour, 0};

// ASCII only; other bytes pass unchanged.
uint8_t Upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
}

// Accepts only capital letters and digits, so a hotkey must already be uppercase to pass, while
// caption letters are raised with Upper first.
bool Alnum(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int32_t ItemHeight() {
    return Font_LineHeight(Forms().Font(kMenuFont)) + 6;
}

} // namespace

std::vector<RMenuItem> Menu_Items(std::string_view text) {
    std::vector<RMenuItem> items;
    std::vector<uint8_t> taken;
    // Separators take no number, so "Open|-|Save" numbers Open 0 and Save 1. An empty text yields
    // one item with an empty caption, numbered 0.
    int32_t number = 0;
    while (true) {
        const size_t bar = text.find('|');
        const std::string_view part = text.substr(0, bar);
        RMenuItem item;
        if (part == "-") {
            item.caption = "-";
        } else {
            item.caption = Caption_Text(part);
            item.number = number++;
            // The item's own "&" key when free, else its first free letter or digit.
            uint8_t key = Caption_HotKey(part);
            // A "&" key that is already taken, or that is not a capital or digit, is discarded.
            // Example: "Save|Send" gives S to Save, and Send then falls back to E.
            if (!Alnum(key) || std::find(taken.begin(), taken.end(), key) != taken.end()) key = 0;
            for (size_t i = 0; key == 0 && i < item.caption.size(); ++i) {
                const uint8_t c = Upper(uint8_t(item.caption[i]));
                if (Alnum(c) && std::find(taken.begin(), taken.end(), c) == taken.end()) key = c;
            }
            // Captions with no free letter or digit get accelerator 0, which Key never matches.
            if (key != 0) taken.push_back(key);
            item.accelerator = key;
        }
        items.push_back(std::move(item));
        // The part after the last "|" is still added, so a trailing "|" produces an empty item.
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return items;
}

RMenuLayout Menu_Layout(const std::vector<RMenuItem>& items, int32_t x, int32_t y, int32_t widest,
                        int32_t itemHeight, int32_t screenW, int32_t screenH) {
    RMenuLayout l;
    int32_t height = 4;
    // 2 pixels of padding above and below the rows, and 16 on each side of the widest caption.
    for (const RMenuItem& item : items) height += item.number < 0 ? kSeparatorHeight : itemHeight;
    l.frame = {x, y, widest + 32, height};
    // Clamps to the right edge first, then to 0, so a menu wider than the screen is pinned to the
    // left. Example: a width of 200 on a 640 screen moves x 600 to 440.
    l.frame.x = std::max(0, std::min(l.frame.x, screenW - l.frame.w));
    l.frame.y = std::max(0, std::min(l.frame.y, screenH - l.frame.h));
    int32_t top = l.frame.y + 2;
    for (const RMenuItem& item : items) {
        const int32_t h = item.number < 0 ? kSeparatorHeight : itemHeight;
        l.rows.push_back({l.frame.x + 2, top, l.frame.w - 4, h});
        top += h;
    }
    return l;
}

TPopupMenu::TPopupMenu(std::vector<RMenuItem> items, int32_t x, int32_t y)
    : items_(std::move(items)), x_(x), y_(y) {}

RMenuLayout TPopupMenu::Layout() const {
    const CFont& font = Forms().Font(kMenuFont);
    int32_t widest = 0;
    for (const RMenuItem& item : items_)
        if (item.number >= 0) widest = std::max(widest, Font_StringWidth(font, item.caption));
    return Menu_Layout(items_, x_, y_, widest, ItemHeight(), Display().renderWidth,
                       Display().renderHeight);
}

void TPopupMenu::Draw() {
    const RMenuLayout l = Layout();
    Forms_Fill(l.frame, kMenuColour, 1);
    Forms_Frame(l.frame, kMenuEdge, 1);
    const CFont& font = Forms().Font(kMenuFont);
    for (size_t i = 0; i < items_.size(); ++i) {
        const RFormRect& r = l.rows[i];
        if (items_[i].number < 0) {
            Forms_Fill({r.x + 2, r.y + r.h / 2, r.w - 4, 1}, kMenuEdge, 1);
            continue;
        }
        const bool lit = int32_t(i) == highlight;
        if (lit) Forms_Fill(r, kHighlightColour, 1);
        RTextPaint p;
        p.color = Draw_ColorWord(lit ? kHighlightText : kTextColour, 1);
        Text_Draw(font, r.x + 14, r.y + r.h / 2, items_[i].caption, -1, -1, kAlignLeft,
                  kAlignMiddle, p);
    }
}

void TPopupMenu::Move(int32_t step) {
    const int32_t n = int32_t(items_.size());
    // With nothing lit, Down lights the first item and Up the last.
    int32_t row = highlight >= 0 ? highlight : step > 0 ? n - 1 : 0;
    // Tries at most n rows, wrapping around and skipping separators. A menu with only separators
    // lights nothing.
    for (int32_t k = 0; k < n; ++k) {
        row = (row + step + n) % n;
        if (items_[size_t(row)].number >= 0) {
            highlight = row;
            return;
        }
    }
}

// Virtual-key codes of letters and digits equal their capital ASCII values, which is why
// accelerators are stored in capitals.
void TPopupMenu::Key(int32_t vk, bool) {
    if (vk == kVkEscape) {
        result = -1;
        done = true;
    } else if (vk == kVkUp || vk == kVkDown) {
        Move(vk == kVkDown ? 1 : -1);
    } else if (vk == kVkEnter) {
        if (highlight >= 0) {
            result = items_[size_t(highlight)].number;
            done = true;
        }
    } else {
        for (const RMenuItem& item : items_)
            if (item.number >= 0 && item.accelerator != 0 && item.accelerator == vk) {
                result = item.number;
                done = true;
                return;
            }
    }
}

void TPopupMenu::MouseMove(int32_t x, int32_t y) {
    const RMenuLayout l = Layout();
    // Cleared first, so a pointer over a separator or outside every row lights nothing.
    highlight = -1;
    for (size_t i = 0; i < l.rows.size(); ++i)
        if (items_[i].number >= 0 && l.rows[i].Contains(x, y)) highlight = int32_t(i);
}

void TPopupMenu::MouseButton(int32_t x, int32_t y, bool down) {
    const RMenuLayout l = Layout();
    // A press outside the frame dismisses the menu, while a release outside it does nothing.
    if (!l.frame.Contains(x, y)) {
        if (down) CloseRequest();
        return;
    }
    MouseMove(x, y);
    // A press only lights the row, and the release chooses it, so a press can be dragged onto
    // another item.
    if (!down && highlight >= 0) {
        result = items_[size_t(highlight)].number;
        done = true;
    }
}

void TPopupMenu::CloseRequest() {
    result = -1;
    done = true;
}

int32_t Menu_Show(int32_t x, int32_t y, std::string_view text) {
    if (!Forms_Begin()) return -1;
    std::vector<RMenuItem> items = Menu_Items(text);
    int32_t count = 0;
    // Counts numbered items only, which bounds the valid answers to -1 .. count-1.
    for (const RMenuItem& item : items) count += item.number >= 0 ? 1 : 0;
    TPopupMenu menu(std::move(items), x, y);
    if (!Forms_RunModal(menu)) {
        menu.result = -1;
        if (std::optional<RAnswer> a = Forms_TakeAnswer()) {
            // An answer that is not such a number is reported as a misfit and leaves the menu
            // dismissed with -1.
            const std::optional<int32_t> n = Answer_Integer(a->text);
            if (n && *n >= -1 && *n < count)
                menu.result = *n;
            else
                Forms_Misfit(*a, "no item \"" + a->text + "\" in this menu");
        }
    }
    Forms_End();
    return menu.result;
}

} // namespace quarrow
