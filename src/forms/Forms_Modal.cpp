/*
 * Runs one modal dialog at a time over a still of the game's last frame, and provides the fill,
 * frame and picture helpers that dialogs draw with. Forms_Begin and Forms_End keep the showing
 * count in the current CForms, which refuses a second dialog. Forms_RunModal grabs the frame as a
 * texture and switches to plain 2D states for as long as the dialog shows. It then draws once, or
 * loops, pumping desktop events into the dialog until the dialog sets done. Answers from the file
 * come through Forms_TakeAnswer, and the first answer that fails its dialog is recorded by
 * Forms_Misfit, which also stops the world's loop.
 */
#include "forms/Forms_Modal.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "data/Text_Encoding.h"
#include "forms/Forms_State.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Window.h"
#include "script/Code_Error.h"
#include "world/Run_Global.h"

#include <chrono>
#include <thread>

namespace quarrow {

namespace {

// The event type that ErrorContext reports while a draw event runs; a dialog cannot open inside
// it.
constexpr int32_t kDrawEvent = 8;
// These key codes are not passed to the dialog; they only track whether Alt is held, which Key
// receives.
constexpr int32_t kVkAlt = 18, kVkLeftAlt = 164, kVkRightAlt = 165;

bool InDrawEvent() {
    const RWorld* w = CurrentWorld();
    // The error context's event type counts only while an event is running, that is, eventDepth
    // above 0.
    return w && w->eventDepth > 0 && ErrorContext().eventType == kDrawEvent;
}

// The states a dialog draws with, put back afterwards: plain 2D blending over the region.
class CDialogStates {
  public:
    // saved_ is copied before any change, so the destructor can put back the states the caller
    // had.
    CDialogStates() : saved_(Display().states) {
        Display_SetBlend(platform::EBlend::SrcAlpha, platform::EBlend::InvSrcAlpha);
        Display_SetHidden(false);
        Display_SetLighting(false);
        // Fog is switched off but keeps its saved colour and range, so restoring it brings back
        // the same values.
        Display_SetFog(false, saved_.fogColor, saved_.fogStart, saved_.fogEnd);
        Display_SetCulling(false);
        Display_SetInterpolation(false);
        Display_SetTextureBlending(true);
        const RDisplay& d = Display();
        // Viewport and projection cover the whole render target, so drawing coordinates are region
        // pixels.
        Display_SetViewport(0, 0, d.renderWidth, d.renderHeight);
        Display_SetProjection(0, 0, d.renderWidth, d.renderHeight, 0);
    }
    ~CDialogStates() {
        Display_SetBlend(saved_.srcBlend, saved_.destBlend);
        Display_SetHidden(saved_.hidden);
        Display_SetLighting(saved_.lighting);
        Display_SetFog(saved_.fog, saved_.fogColor, saved_.fogStart, saved_.fogEnd);
        Display_SetCulling(saved_.culling);
        Display_SetInterpolation(saved_.interpolation);
        Display_SetTextureBlending(saved_.blending);
    }
    CDialogStates(const CDialogStates&) = delete;
    CDialogStates& operator=(const CDialogStates&) = delete;

  private:
    RRenderMemory saved_;
};

} // namespace

std::string Forms_Refusal() {
    // Tested before the draw event, so when both apply the message about another dialog is the one
    // given.
    if (Forms().showing > 0) return "A dialog cannot open while another one is showing.";
    if (InDrawEvent()) return "A dialog cannot open in a draw event.";
    return std::string();
}

bool Forms_Begin() {
    const std::string refusal = Forms_Refusal();
    if (!refusal.empty()) {
        ReportRuntimeError(refusal, false);
        return false;
    }
    // Each true return must be matched by one Forms_End call.
    ++Forms().showing;
    return true;
}

void Forms_End() {
    CForms& f = Forms();
    // The count never drops below zero, so an extra call leaves it at 0.
    if (f.showing > 0) --f.showing;
}

bool Forms_Interactive() {
    const CForms& f = Forms();
    // A missing pump counts as not interactive, because without it the loop below could never
    // receive the events that end the dialog.
    return !f.host.headless && !f.answers.Active() && f.host.pump;
}

std::optional<RAnswer> Forms_TakeAnswer() {
    CForms& f = Forms();
    // Once a misfit has set stopMessage, no more lines are handed out, so later dialogs get none.
    if (!f.answers.Active() || !f.stopMessage.empty()) return std::nullopt;
    return f.answers.Next();
}

void Forms_Misfit(const RAnswer& answer, std::string_view message) {
    CForms& f = Forms();
    // Only the first misfit is kept, and it names the line that stopped the run.
    if (!f.stopMessage.empty()) return;
    f.stopMessage = f.answers.Misfit(answer, message);
    if (RWorld* w = CurrentWorld()) {
        // The world is told to abort and its loop stops; without a world, only the message is
        // kept.
        w->pendingChange = kChangeAbort;
        w->loop.running = false;
    }
}

bool Forms_RunModal(IModalDialog& dialog) {
    CForms& f = Forms();
    // Without graphics or a device nothing is drawn, and false tells the caller to take its answer
    // elsewhere.
    if (!CurrentGraphics() || !Display().device) return false;
    const bool interactive = Forms_Interactive();
    const int32_t w = Display().renderWidth, h = Display().renderHeight;
    // The frame the dialog floats over; drawn again under every frame of the dialog, as
    // the back buffer does not keep it across presents in a window.
    int32_t last = -1;
    // If the grab fails, last stays -1 and no texture is freed at the end.
    if (std::optional<TBitmap32> image = Display_GrabImage(0, 0, w, h))
        last = Textures().CreateFromImage(*image);
    {
        // The states last through the whole loop and are restored when this block ends, before the
        // still's texture is freed.
        CDialogStates states;
        auto frame = [&] {
            RQuad q;
            if (Draw_WholeQuad(last, q)) Draw_Quad(q);
            dialog.Draw();
            if (f.host.present) f.host.present();
        };
        // Drawn and presented once even when not interactive, so a capture of a headless run shows
        // the dialog.
        frame();
        if (interactive) {
            int32_t mx = 0, my = 0;
            bool alt = false;
            platform::RWindowEvents events;
            events.close = [&] { dialog.CloseRequest(); };
            // Only key-downs reach the dialog; the Alt keys' own presses and releases just set
            // alt.
            events.key = [&](int32_t vk, bool down, bool) {
                if (vk == kVkAlt || vk == kVkLeftAlt || vk == kVkRightAlt)
                    alt = down;
                else if (down)
                    dialog.Key(vk, alt);
            };
            events.text = [&](const std::string& utf8) {
                std::string bytes;
                Utf8ToWindows1252(utf8, bytes);
                // Each byte of the converted text reaches Char as a separate call.
                for (char c : bytes) dialog.Char(uint8_t(c));
            };
            events.motion = [&](int32_t sx, int32_t sy) {
                // The region position is kept in mx and my for the button handler, whose event
                // carries no position.
                Window_ToRegion(sx, sy, mx, my);
                dialog.MouseMove(mx, my);
            };
            events.mouseButton = [&](int32_t button, bool down) {
                // Only the left button reaches the dialog; other buttons are ignored.
                if (button == platform::kMouseLeft) dialog.MouseButton(mx, my, down);
            };
            events.resized = [](const platform::RClientRect&) { Window_Resized(); };
            // The loop ends only when the dialog sets done; the window's close button goes through
            // CloseRequest.
            while (!dialog.done) {
                f.host.pump(events);
                frame();
                // A 15 ms pause after each frame holds the loop below about 67 frames a second.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        }
    }
    if (last >= 0) Textures().Free(last);
    // Font textures are made while a dialog shows and are freed at the end of each one.
    f.FreeTextures();
    // True only when the loop ran, that is, when the player answered the dialog.
    return interactive;
}

void Forms_Fill(const RFormRect& r, int32_t colour, double alpha) {
    // Empty or negative sizes draw nothing. The corners are inclusive, so w of 1 covers exactly
    // one pixel column.
    if (r.w <= 0 || r.h <= 0) return;
    const uint32_t c = Draw_ColorWord(colour, alpha);
    Draw_Rectangle(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, {c, c, c, c}, false);
}

void Forms_Frame(const RFormRect& r, int32_t colour, double alpha) {
    if (r.w <= 0 || r.h <= 0) return;
    // The top and bottom rows span the full width, and the sides leave out the corner pixels. With
    // h of 2 the sides have height 0, and Forms_Fill skips them.
    Forms_Fill({r.x, r.y, r.w, 1}, colour, alpha);
    Forms_Fill({r.x, r.y + r.h - 1, r.w, 1}, colour, alpha);
    Forms_Fill({r.x, r.y + 1, 1, r.h - 2}, colour, alpha);
    Forms_Fill({r.x + r.w - 1, r.y + 1, 1, r.h - 2}, colour, alpha);
}

namespace {

void Stretch(int32_t texture, const RFormRect& r, double alpha) {
    RQuad q;
    // A texture with no size is skipped, so the scales below never divide by zero.
    if (!Draw_WholeQuad(texture, q) || q.width <= 0 || q.height <= 0) return;
    q.x = r.x;
    q.y = r.y;
    // Scales the texture to the rectangle: a 32-wide texture over a 96-pixel rectangle gets xscale
    // 3.
    q.xscale = double(r.w) / q.width;
    q.yscale = double(r.h) / q.height;
    // A white tint keeps the picture's own colours, so only alpha changes it.
    const uint32_t c = Draw_ColorWord(0xFFFFFF, alpha);
    for (uint32_t& corner : q.colors) corner = c;
    Draw_Quad(q);
}

} // namespace

bool Forms_DrawBackground(int32_t background, const RFormRect& r, double alpha) {
    const CBackground* b = GameBackground(background);
    if (!b || b->texture < 0) return false;
    Stretch(b->texture, r, alpha);
    return true;
}

bool Forms_DrawSprite(int32_t sprite, int32_t subimage, const RFormRect& r, double alpha) {
    const CSprite* s = GameSprite(sprite);
    if (!s || s->textures.empty()) return false;
    // Draw_Subimage picks the texture index from the requested subimage and the sprite's texture
    // count.
    const int32_t k = Draw_Subimage(subimage, int32_t(s->textures.size()));
    Stretch(s->textures[size_t(k)], r, alpha);
    return true;
}

} // namespace quarrow
