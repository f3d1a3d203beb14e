// The loading form: a borderless picture in the middle of the screen with a progress bar
// that shows how far loading and preparation have come. The form is laid out and composed
// into one image here; the desktop shows that image (a headless run shows nothing).
#pragma once

#include "data/BM32_Bitmap.h"
#include "data/Option_Main.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarrow {

struct RFormRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const RFormRect&) const = default;
};

class TLoadForm {
  public:
    // Load_Setup: takes the settings' pictures (which are freed there) and lays the form out
    // on a screen of the given size.
    void Setup(CSettings& settings, bool debug, int32_t screenWidth, int32_t screenHeight);
    // Load_Progress: the full bar's width follows the percentage.
    void Progress(int32_t percent, const std::string& text);

    // The form in screen coordinates (its client area).
    RFormRect Form() const { return form_; }
    RFormRect EmptyBar() const { return empty_; }
    RFormRect FullBar() const { return full_; }
    bool BarsVisible() const { return barsVisible_; }
    bool LabelVisible() const { return labelVisible_; }
    const std::string& Label() const { return label_; }
    // The colour of the picture's bottom-left pixel is see-through, when the game asks.
    std::optional<uint32_t> TransparentColour() const { return transparent_; }
    // 0 ... 255; below 255 the form is blended with what lies behind it.
    int32_t Alpha() const { return alpha_; }

    // The client area as it looks now: the picture, then the empty bar and the full bar over
    // it (each picture stretched to its control, the full one only when the game asks).
    TBitmap32 Compose() const;

  private:
    TBitmap32 image_, emptyImage_, fullImage_;
    RFormRect form_, empty_, full_;
    bool barsVisible_ = true, labelVisible_ = false, stretchFull_ = true;
    std::string label_;
    std::optional<uint32_t> transparent_;
    int32_t alpha_ = 255;
};

// The pictures the form uses when the game gives none of its own.
TBitmap32 LoadForm_BuiltInImage();
TBitmap32 LoadForm_BuiltInEmptyBar();
TBitmap32 LoadForm_BuiltInFullBar();

} // namespace quarrow
