/*
 * Shows image splashes, text splashes and the game information as modal panels drawn in the game
 * window. Each entry point reads its data, sizes a TSplashForm's panel from the splash or game
 * information settings, and installs a paint closure, plus a scroll closure for text. It then runs
 * the form through RunSplash until a key, a click, a close request or the delay ends it. Text goes
 * through ReadText (rich text, else plain lines), then Rtf_Layout into positioned word pieces,
 * then DrawText, which draws them from a scroll offset. The closures capture the showing
 * function's locals by reference, which holds because RunSplash returns before those locals end.
 */
#include "forms/Splash_Main.h"

#include "data/Font_Class.h"
#include "data/Game_Data.h"
#include "data/Support_Real.h"
#include "forms/Forms_State.h"
#include "graphics/BM32_File.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace quarrow {

namespace {

// Windows virtual-key codes for the keys the forms react to.
constexpr int32_t kVkEscape = 27, kVkPageUp = 33, kVkPageDown = 34, kVkUp = 38, kVkDown = 40;
// Caption bar height, close button side and tab stop spacing, in pixels.
constexpr int32_t kBar = 20, kCloseSize = 24, kTabStop = 48;

// Runs without a font name use Arial; the size is at least 1 point, and style bit 1 is bold, bit 2
// italic.
RFormFont RunFont(const RRtfRun& run) {
    return {run.font.empty() ? "Arial" : run.font, std::max(1, run.size), run.color,
            (run.bold ? 1 : 0) | (run.italic ? 2 : 0)};
}

// The measures Rtf_Layout needs, taken from the forms' fonts; callers build them only when
// graphics exist.
RRtfMeasure FontMeasure() {
    RRtfMeasure m;
    m.width = [](const RRtfRun& run, std::string_view text) {
        return Font_StringWidth(Forms().Font(RunFont(run)), text);
    };
    m.lineHeight = [](const RRtfRun& run) { return Font_LineHeight(Forms().Font(RunFont(run))); };
    return m;
}

// Reads a whole file of at most `limit` bytes.
bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& out, bool& tooLarge) {
    // A size over limit sets tooLarge and reads nothing, so callers can tell a too-large file from
    // a missing one.
    tooLarge = false;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    if (size > limit) {
        tooLarge = true;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(size_t(size), 0);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    // An empty file counts as read.
    return bool(in) || size == 0;
}

std::vector<RRtfParagraph> ReadText(const std::vector<uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<RRtfParagraph> out;
    std::string ignored;
    // Input that is not rich text, or that breaks a rich-text limit, is shown as plain lines; the
    // error is discarded.
    if (Rtf_Read(text, out, ignored)) return out;
    return Rtf_Plain(text);
}

// A text area: its laid-out pieces drawn from `scroll` down, those wholly inside only.
void DrawText(const std::vector<RRtfParagraph>& text, const std::vector<RRtfPiece>& pieces,
              const RFormRect& area, int32_t scroll) {
    // Pieces whose line crosses the area's top or bottom are skipped, so a line is drawn whole or
    // not at all.
    for (const RRtfPiece& p : pieces) {
        const int32_t y = area.y + p.y - scroll;
        if (y < area.y || y + p.lineHeight > area.y + area.h) continue;
        const RRtfRun& run = text[p.paragraph].runs[p.run];
        const CFont& font = Forms().Font(RunFont(run));
        RTextPaint paint;
        paint.color = Draw_ColorWord(run.color, 1);
        const int32_t h = Font_LineHeight(font);
        // Runs of one line share its bottom.
        const int32_t top = y + p.lineHeight - h;
        Text_Draw(font, area.x + p.x, top, p.text, -1, -1, kAlignLeft, kAlignTop, paint);
        // A 1-pixel underline 2 pixels above the font's bottom, across the piece's whole width
        // including trailing blanks.
        if (run.underline) Forms_Fill({area.x + p.x, top + h - 2, p.width, 1}, run.color, 1);
    }
}

// The bottom of the lowest piece, 0 for no pieces; Scroller's limit uses it.
int32_t TextHeight(const std::vector<RRtfPiece>& pieces) {
    int32_t h = 0;
    for (const RRtfPiece& p : pieces) h = std::max(h, p.y + p.lineHeight);
    return h;
}

// A splash or the information: a panel in the game window with what it shows.
class TSplashForm final : public IModalDialog {
  public:
    // In drawing-region pixels; the caption bar, when shown, sits above it.
    RFormRect panel;
    bool captionBar = false;
    std::string caption;
    int32_t colour = 0;
    // stopKey lets Escape close the form, stopMouse a click inside the panel.
    bool closeButton = false, stopKey = true, stopMouse = false;
    // Milliseconds after construction before the form closes itself; 0 or less never.
    int32_t delay = 0;
    // Draws the content in the panel.
    std::function<void(const RFormRect&)> paint;
    // Scrolls the content; unset, no scrolling.
    std::function<void(int32_t vk)> scroll;

    void Draw() override {
        // The delay is checked only when drawing, so the form closes on the first frame after it
        // has passed.
        if (delay > 0 &&
            std::chrono::steady_clock::now() - start_ >= std::chrono::milliseconds(delay))
            done = true;
        if (captionBar) {
            // The bar takes the kBar pixels above the panel, which PlaceSplash and Info_Show leave
            // free.
            const RFormRect bar{panel.x, panel.y - kBar, panel.w, kBar};
            Forms_Fill(bar, 0x6E4A1E, 1);
            RTextPaint p;
            p.color = Draw_ColorWord(0xFFFFFF, 1);
            Text_Draw(Forms().Font({"Arial", 9, 0xFFFFFF, 1}), bar.x + 6, bar.y + kBar / 2, caption,
                      -1, -1, kAlignLeft, kAlignMiddle, p);
        }
        Forms_Fill(panel, colour, 1);
        // The content is drawn over the background fill and under the close button.
        if (paint) paint(panel);
        if (closeButton) {
            const RFormRect c = Close();
            Forms_Fill(c, 0xC8C8C8, 1);
            Forms_Frame(c, 0x505050, 1);
            const uint32_t w = Draw_ColorWord(0, 1);
            // The cross spans pixels 7 to 17 of the 24-pixel button.
            Draw_Line(c.x + 7, c.y + 7, c.x + 17, c.y + 17, w, w);
            Draw_Line(c.x + 17, c.y + 7, c.x + 7, c.y + 17, w, w);
        }
    }
    void Key(int32_t vk, bool) override {
        // With stopKey off, Escape goes to scroll like any other key, where an unknown key changes
        // nothing.
        if (vk == kVkEscape && stopKey)
            done = true;
        else if (scroll)
            scroll(vk);
    }
    void Char(uint8_t) override {}
    void MouseMove(int32_t, int32_t) override {}
    void MouseButton(int32_t x, int32_t y, bool down) override {
        // Only presses act; the close button is checked first, so it closes even with stopMouse
        // off.
        if (!down) return;
        if (closeButton && Close().Contains(x, y))
            done = true;
        else if (stopMouse && panel.Contains(x, y))
            done = true;
    }
    void CloseRequest() override { done = true; }

  private:
    // A kCloseSize square in the panel's top-right corner.
    RFormRect Close() const {
        return {panel.x + panel.w - kCloseSize, panel.y, kCloseSize, kCloseSize};
    }
    // Set at construction; the delay counts from there, not from the first frame.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The splash's panel in the game window: the whole region in it or at full screen, else the
// splash's own window placed and sized by the settings.
void PlaceSplash(TSplashForm& form, int32_t adaptW, int32_t adaptH) {
    const RSplashSettings& s = Forms().splash;
    // Without graphics the region is 0 by 0, so centred panels get zero or negative positions.
    const int32_t rw = CurrentGraphics() ? Display().renderWidth : 0;
    const int32_t rh = CurrentGraphics() ? Display().renderHeight : 0;
    form.colour = s.color;
    form.closeButton = s.closeButton;
    form.stopKey = s.stopKey;
    form.stopMouse = s.stopMouse;
    // In the game window or at full screen the panel has no caption bar, whatever the border
    // setting.
    if (s.main || s.fullscreen) {
        form.panel = {0, 0, rw, rh};
        return;
    }
    form.captionBar = s.border;
    form.caption = s.caption;
    const int32_t bar = s.border ? kBar : 0;
    // A measured size replaces the setting only when adapt is on and the measure is positive;
    // Splash_ShowText passes 0 and so always uses the settings.
    const int32_t w = adaptW > 0 && s.adapt ? adaptW : s.width;
    const int32_t h = adaptH > 0 && s.adapt ? adaptH : s.height;
    const int32_t x = s.x >= 0 ? s.x : (rw - w) / 2;
    // Negative coordinates centre the panel with its bar: region height 600, height 400 and a
    // 20-pixel bar give y 90, so the bar covers 90 to 110 and the panel starts at 110.
    const int32_t y = s.y >= 0 ? s.y : (rh - h - bar) / 2;
    form.panel = {x, y + bar, w, h};
}

void RunSplash(TSplashForm& form) {
    // If the forms cannot begin, nothing is shown and the cursor is left as it is.
    if (!Forms_Begin()) return;
    // The cursor is hidden only with graphics and when the settings ask for none, and its previous
    // shape is restored afterwards.
    const bool hide = !Forms().splash.cursor && CurrentGraphics();
    const int32_t cursor = hide ? Window_Cursor() : 0;
    if (hide) Window_SetCursor(-1);
    // Without a player to close it, it closes at once; it takes no answer.
    Forms_RunModal(form);
    if (hide) Window_SetCursor(cursor);
    Forms_End();
}

void Scroller(TSplashForm& form, int32_t& offset, int32_t textHeight) {
    // The lambda holds references to offset and form, so both must outlive the form's run.
    form.scroll = [&offset, &form, textHeight](int32_t vk) {
        // A page keeps 16 pixels of the previous view: a 400-pixel panel pages by 384.
        const int32_t page = std::max(1, form.panel.h - 16);
        if (vk == kVkDown)
            offset += 16;
        else if (vk == kVkUp)
            offset -= 16;
        else if (vk == kVkPageDown)
            offset += page;
        else if (vk == kVkPageUp)
            offset -= page;
        // Example: text 1000 high in a 400-pixel panel clamps offset to 0..616; text much shorter
        // than the panel allows no scrolling.
        offset = std::clamp(offset, 0, std::max(0, textHeight - form.panel.h + 16));
    };
}

} // namespace

std::vector<RRtfPiece> Rtf_Layout(const std::vector<RRtfParagraph>& text, int32_t width,
                                  int32_t emptyHeight, const RRtfMeasure& measure) {
    // Pieces are words with their trailing blanks; x is from the area's left edge after alignment,
    // y is the top of the piece's line.
    std::vector<RRtfPiece> out;
    int32_t y = 0;
    for (size_t pi = 0; pi < text.size(); ++pi) {
        const RRtfParagraph& para = text[pi];
        std::vector<RRtfPiece> line;
        int32_t x = 0, height = 0;
        // Ends the current line: positions its pieces and advances y by its height; force makes an
        // empty line count, with emptyHeight.
        auto finish = [&](bool force) {
            if (line.empty() && !force) return;
            if (line.empty()) height = emptyHeight;
            // The shifts use x, which includes the last word's trailing blanks; negative shifts
            // from an overlong line become 0, and justified text (3) stays left.
            const int32_t shift = para.align == 1   ? (width - x) / 2
                                  : para.align == 2 ? width - x
                                                    : 0;
            for (RRtfPiece& p : line) {
                p.x += std::max(0, shift);
                p.y = y;
                p.lineHeight = height;
                out.push_back(std::move(p));
            }
            y += height;
            line.clear();
            x = 0;
            height = 0;
        };
        // A paragraph with no runs still takes emptyHeight of space.
        if (para.runs.empty()) finish(true);
        for (size_t ri = 0; ri < para.runs.size(); ++ri) {
            const RRtfRun& run = para.runs[ri];
            const int32_t lh = measure.lineHeight(run);
            size_t i = 0;
            while (i < run.text.size()) {
                const char c = run.text[i];
                // A line break ends the line even when it is empty; an empty line then gets
                // emptyHeight, not the run's height.
                if (c == '\n') {
                    height = std::max(height, lh);
                    finish(true);
                    ++i;
                    continue;
                }
                if (c == '\t') {
                    // Tabs jump to the next multiple of kTabStop: x 50 and x 48 both go to 96.
                    x = (x / kTabStop + 1) * kTabStop;
                    height = std::max(height, lh);
                    ++i;
                    continue;
                }
                // A word with the blanks after it.
                size_t end = i;
                while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n' &&
                       run.text[end] != '\t')
                    ++end;
                while (end < run.text.size() && run.text[end] == ' ') ++end;
                const std::string word = run.text.substr(i, end - i);
                std::string_view ink = word;
                while (!ink.empty() && ink.back() == ' ') ink.remove_suffix(1);
                const int32_t w = measure.width(run, word);
                // Wrapping compares the width without trailing blanks, so blanks may hang past the
                // edge; a word at x 0 is never wrapped, so one wider than width sits alone and
                // overflows.
                if (x > 0 && x + measure.width(run, ink) > width) finish(false);
                // The line is as tall as its tallest run.
                height = std::max(height, lh);
                line.push_back(RRtfPiece{x, 0, w, 0, word, pi, ri});
                x += w;
                i = end;
            }
        }
        // The paragraph's last line; an empty paragraph was already finished above.
        if (!line.empty()) finish(false);
    }
    return out;
}

RFormRect Splash_ImageRect(int32_t pw, int32_t ph, int32_t iw, int32_t ih, double scale) {
    // An empty image gives an empty rectangle.
    if (iw <= 0 || ih <= 0) return {0, 0, 0, 0};
    // A positive scale is used as given; otherwise the image fits the panel keeping its
    // proportions. Example: panel 800 by 600 and image 400 by 400 give factor 1.5 and a 600 by 600
    // rectangle at 100, 0.
    const double factor = scale > 0 ? scale : std::min(double(pw) / iw, double(ph) / ih);
    const int32_t w = RoundToInt32(iw * factor), h = RoundToInt32(ih * factor);
    return {(pw - w) / 2, (ph - h) / 2, w, h};
}

bool Splash_ShowImage(const std::string& hostPath, int32_t delay, std::string& error) {
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    TBitmap32 image;
    if (!ReadFile(hostPath, kSplashMaxImageFile, bytes, tooLarge) ||
        !DecodeImageFile(hostPath, bytes, image) || image.width <= 0 || image.height <= 0) {
        // Any failure that is not a size problem, decoding included, is reported as not found.
        error = tooLarge ? "Image file too large." : "Image file not found.";
        return false;
    }
    TSplashForm form;
    form.delay = delay;
    const RSplashSettings& s = Forms().splash;
    const bool own = !s.main && !s.fullscreen;
    RFormRect at{0, 0, 0, 0};
    // For its own adapting window, measuring the image against itself gives its scaled size
    // (factor 1 without a scale); the centring offset, nonzero when scale differs from 1, is
    // dropped so the image fills the panel from its corner.
    if (own && s.adapt) {
        at = Splash_ImageRect(image.width, image.height, image.width, image.height, s.scale);
        at.x = at.y = 0;
    }
    PlaceSplash(form, at.w, at.h);
    if (!own || !s.adapt)
        at = Splash_ImageRect(form.panel.w, form.panel.h, image.width, image.height, s.scale);
    // Without graphics no texture is made, and paint then draws nothing.
    const int32_t texture = CurrentGraphics() ? Textures().CreateFromImage(image) : -1;
    form.paint = [texture, at](const RFormRect& panel) {
        RQuad q;
        if (!Draw_WholeQuad(texture, q) || q.width <= 0 || q.height <= 0) return;
        q.x = panel.x + at.x;
        q.y = panel.y + at.y;
        // The scales map the texture's size onto the target rectangle.
        q.xscale = double(at.w) / q.width;
        q.yscale = double(at.h) / q.height;
        Draw_Quad(q);
    };
    RunSplash(form);
    // The texture lives exactly as long as the form's run.
    if (texture >= 0) Textures().Free(texture);
    return true;
}

bool Splash_ShowText(const std::string& hostPath, int32_t delay, std::string& error) {
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    if (!ReadFile(hostPath, kRtfMaxInput, bytes, tooLarge)) {
        error = tooLarge ? "Text file too large." : "Text file not found.";
        return false;
    }
    const std::vector<RRtfParagraph> text = ReadText(bytes);
    TSplashForm form;
    form.delay = delay;
    PlaceSplash(form, 0, 0);
    // A 4-pixel margin on each side; paint uses the same inset, so the layout width matches the
    // drawn area.
    const RFormRect area{form.panel.x + 4, form.panel.y + 4, form.panel.w - 8, form.panel.h - 8};
    const std::vector<RRtfPiece> pieces =
        CurrentGraphics() ? Rtf_Layout(text, area.w, 18, FontMeasure()) : std::vector<RRtfPiece>{};
    int32_t offset = 0;
    Scroller(form, offset, TextHeight(pieces));
    // Captures text, pieces and offset by reference; they stay alive because RunSplash returns
    // within this call.
    form.paint = [&](const RFormRect& panel) {
        DrawText(text, pieces, {panel.x + 4, panel.y + 4, panel.w - 8, panel.h - 8}, offset);
    };
    RunSplash(form);
    return true;
}

void Info_Show() {
    CForms& f = Forms();
    const CGameData* game = CurrentWorld() ? World().game : nullptr;
    // Without a world the default game information is used.
    static const CGameInfo kNone{};
    const CGameInfo& info = game ? game->gameInfo : kNone;
    // A text set on the forms takes precedence over the game's own information text.
    const std::vector<uint8_t>& bytes = f.infoText ? *f.infoText : info.text;
    const std::vector<RRtfParagraph> text = ReadText(bytes);
    TSplashForm form;
    form.colour = info.backgroundColor;
    form.stopKey = true;
    const int32_t rw = CurrentGraphics() ? Display().renderWidth : 0;
    const int32_t rh = CurrentGraphics() ? Display().renderHeight : 0;
    if (info.showInGameWindow) {
        form.panel = {0, 0, rw, rh};
    } else {
        form.captionBar = info.showBorder;
        form.caption = info.caption;
        const int32_t bar = info.showBorder ? kBar : 0;
        // The panel is clamped to the region, its height leaving room for the bar.
        const int32_t w = std::min(info.width, rw),
                      h = std::min(info.height, std::max(0, rh - bar));
        const int32_t x = info.left >= 0 ? info.left : (rw - w) / 2;
        const int32_t y = info.top >= 0 ? info.top : (rh - h - bar) / 2;
        form.panel = {x, y + bar, w, h};
    }
    const std::vector<RRtfPiece> pieces =
        CurrentGraphics() ? Rtf_Layout(text, form.panel.w - 8, 18, FontMeasure())
                          : std::vector<RRtfPiece>{};
    int32_t offset = 0;
    Scroller(form, offset, TextHeight(pieces));
    form.paint = [&](const RFormRect& panel) {
        DrawText(text, pieces, {panel.x + 4, panel.y + 4, panel.w - 8, panel.h - 8}, offset);
    };
    RunSplash(form);
}

} // namespace quarrow
