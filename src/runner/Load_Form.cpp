/*
 * Builds the pictures for the loading screen: a backdrop image, plus an empty progress bar and a
 * filled one. TLoadForm::Setup moves any custom images out of the settings, falls back to built-in
 * framed gradients, centres the form on the screen and lays both bars along its bottom. Setup must
 * run before Progress, because Progress scales the filled bar against the empty bar's width.
 * Compose then copies the backdrop, makes it opaque and draws the bars over it.
 */
#include "runner/Load_Form.h"

#include "data/Support_Real.h"

#include <algorithm>
#include <utility>

namespace quarrow {

namespace {

// The bars are inset this far from the form's left edge, and by the same amount on the right.
constexpr int32_t kBarLeft = 24;
constexpr int32_t kBarHeight = 16;

// Rows from `top` to `bottom` colour, shading between the two.
TBitmap32 Gradient(int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
    TBitmap32 img(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t word = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t a = int32_t((top >> shift) & 0xFF), b = int32_t((bottom >> shift) & 0xFF);
            // Each channel is interpolated linearly, and dividing by h - 1 makes the last row
            // exactly the bottom colour; with top 32, bottom 12 and h = 92, row 91 gives 32 - 20 =
            // 12. The max guards against h = 1.
            const int32_t c = a + (b - a) * y / std::max(1, h - 1);
            word |= uint32_t(c) << shift;
        }
        std::fill_n(&img.pixels[size_t(y) * size_t(w)], w, word);
    }
    return img;
}

void Frame(TBitmap32& img, uint32_t colour) {
    for (int32_t x = 0; x < img.width; ++x) {
        img.SetPixel(x, 0, colour);
        img.SetPixel(x, img.height - 1, colour);
    }
    for (int32_t y = 0; y < img.height; ++y) {
        img.SetPixel(0, y, colour);
        img.SetPixel(img.width - 1, y, colour);
    }
}

// Copies `src` into the rectangle of `dst`, scaled to it (nearest pixel) or, unscaled, from
// its top-left corner and cut off at the rectangle's edges.
void Place(TBitmap32& dst, const TBitmap32& src, const RFormRect& r, bool stretch) {
    if (src.Empty() || r.width < 1 || r.height < 1) return;
    for (int32_t y = 0; y < r.height; ++y) {
        for (int32_t x = 0; x < r.width; ++x) {
            int32_t sx = x, sy = y;
            if (stretch) {
                // Nearest-pixel scaling in 64 bits; a 105-wide source in a 210-wide rectangle
                // reads source column x / 2.
                sx = int32_t(int64_t(x) * src.width / r.width);
                sy = int32_t(int64_t(y) * src.height / r.height);
            } else if (x >= src.width || y >= src.height) {
                continue;
            }
            const int32_t dx = r.left + x, dy = r.top + y;
            if (dx >= 0 && dy >= 0 && dx < dst.width && dy < dst.height)
                dst.SetPixel(dx, dy, src.PixelAt(sx, sy) | 0xFF000000u);
        }
    }
}

TBitmap32 Take(std::optional<TBitmap32>& image, TBitmap32 fallback) {
    // An absent or empty image falls back, and the optional is reset either way, so the settings
    // no longer hold the picture.
    TBitmap32 out = image && !image->Empty() ? std::move(*image) : std::move(fallback);
    image.reset();
    return out;
}

} // namespace

TBitmap32 LoadForm_BuiltInImage() {
    TBitmap32 img = Gradient(332, 92, 0x203048, 0x0C1420);
    Frame(img, 0xFF506890u);
    return img;
}

TBitmap32 LoadForm_BuiltInEmptyBar() {
    TBitmap32 img = Gradient(289, kBarHeight, 0x101820, 0x283440);
    Frame(img, 0xFF607080u);
    return img;
}

TBitmap32 LoadForm_BuiltInFullBar() {
    TBitmap32 img = Gradient(105, kBarHeight, 0x60B0F0, 0x2060B0);
    Frame(img, 0xFF607080u);
    return img;
}

void TLoadForm::Setup(CSettings& s, bool debug, int32_t screenWidth, int32_t screenHeight) {
    // Whether the image is custom is decided before Take empties the settings.
    const bool custom = s.LoadingImage && !s.LoadingImage->Empty();
    image_ = Take(s.LoadingImage, LoadForm_BuiltInImage());
    transparent_.reset();
    if (custom && s.LoadingImageTransparent)
        transparent_ = image_.PixelAt(0, image_.height - 1) & 0x00FFFFFFu;
    alpha_ = std::clamp(s.LoadingImageAlpha, 0, 255);
    std::optional<TBitmap32> none;
    // With the bar hidden, an empty optional is passed so the built-ins are used; the settings'
    // bar images are reset on the next lines either way.
    emptyImage_ = Take(s.ShowProgressBar ? s.ProgressBackImage : none, LoadForm_BuiltInEmptyBar());
    fullImage_ = Take(s.ShowProgressBar ? s.ProgressFrontImage : none, LoadForm_BuiltInFullBar());
    s.ProgressBackImage.reset();
    s.ProgressFrontImage.reset();
    barsVisible_ = s.ShowProgressBar;
    stretchFull_ = s.ScaleProgressBar;
    labelVisible_ = debug && s.ShowProgressBar;
    // The form is centred; an image wider than the screen gets a negative left edge.
    form_ = RFormRect{(screenWidth - image_.width) / 2, (screenHeight - image_.height) / 2,
                      image_.width, image_.height};
    // The bars sit 32 pixels above the form's bottom edge; the built-in 332 x 92 image gives top
    // 60 and an empty-bar width of 284.
    const int32_t top = form_.height - 32;
    empty_ = RFormRect{kBarLeft, top, form_.width - 2 * kBarLeft, kBarHeight};
    full_ = RFormRect{kBarLeft, top, 0, kBarHeight};
    Progress(0, "Loading");
}

void TLoadForm::Progress(int32_t percent, const std::string& text) {
    // For example, 50 percent of a 284-pixel bar gives a filled width of 142.
    full_.width = RoundToInt32(double(empty_.width) * percent / 100.0);
    label_ = text;
}

TBitmap32 TLoadForm::Compose() const {
    TBitmap32 out = image_;
    // Compose makes every pixel opaque; it does not apply transparent_ or alpha_.
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    if (barsVisible_) {
        Place(out, emptyImage_, empty_, true);
        Place(out, fullImage_, full_, stretchFull_);
    }
    return out;
}

} // namespace quarrow
