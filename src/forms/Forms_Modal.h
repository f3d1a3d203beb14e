// The one modal layer: a dialog drawn in the game window over its last frame, which holds the
// game until it closes. Without a desktop to answer it (headless) it is drawn once, so that a
// capture shows it, and answered from the answers file or its default.
#pragma once

#include "forms/Forms_Answers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

struct RFormRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool Contains(int32_t px, int32_t py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
    bool operator==(const RFormRect&) const = default;
};

class IModalDialog {
  public:
    virtual ~IModalDialog() = default;
    // Draws the dialog in drawing-region coordinates.
    virtual void Draw() = 0;
    // A key went down (a virtual-key code), with Alt held or not.
    virtual void Key(int32_t vk, bool alt) = 0;
    // Characters typed (Windows-1252; a backspace is 8).
    virtual void Char(uint8_t c) = 0;
    virtual void MouseMove(int32_t x, int32_t y) = 0;
    virtual void MouseButton(int32_t x, int32_t y, bool down) = 0;
    // The window's close button, which a dialog takes as Esc.
    virtual void CloseRequest() = 0;
    bool done = false;
};

// Why a dialog cannot open now (one is showing, a draw event runs); empty when it can.
std::string Forms_Refusal();
// Opens a dialog: false when one is showing already or a draw event is running, which is
// reported as an error (the caller then gives its Esc answer).
bool Forms_Begin();
void Forms_End();
// Whether the player answers: a desktop and no answers file.
bool Forms_Interactive();
// Shows the dialog: drawn over the last frame and presented, then, when the player answers,
// again after every batch of events until it is done. True when the player answered it;
// false when the answer is still to be taken (answers file, default).
bool Forms_RunModal(IModalDialog& dialog);
// The next line of the answers file, while it is in use and has one.
std::optional<RAnswer> Forms_TakeAnswer();
// An answer that does not fit its dialog: the run stops and says "FILE:LINE: message".
void Forms_Misfit(const RAnswer& answer, std::string_view message);

// ---- drawing helpers, in drawing-region pixels ----
void Forms_Fill(const RFormRect& r, int32_t colour, double alpha);
void Forms_Frame(const RFormRect& r, int32_t colour, double alpha);
// A picture of a background resource or a subimage of a sprite stretched over the rectangle;
// false when it does not exist.
bool Forms_DrawBackground(int32_t background, const RFormRect& r, double alpha);
bool Forms_DrawSprite(int32_t sprite, int32_t subimage, const RFormRect& r, double alpha);

} // namespace quarrow
