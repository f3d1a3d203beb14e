// Splash screens (an image or rich text) and the game information, drawn in the game window
// by the modal layer; the rich text laid out in lines of runs.
#pragma once

#include "forms/Forms_Modal.h"
#include "forms/Rtf_Reader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarrow {

// A piece of one run placed on a line, relative to the text area.
struct RRtfPiece {
    int32_t x = 0, y = 0;
    int32_t width = 0, lineHeight = 0;
    std::string text;
    size_t paragraph = 0, run = 0;
    bool operator==(const RRtfPiece&) const = default;
};

// Measures a piece of a run: its width, and the line height of the run's font.
struct RRtfMeasure {
    std::function<int32_t(const RRtfRun& run, std::string_view text)> width;
    std::function<int32_t(const RRtfRun& run)> lineHeight;
};

// Words wrapped at `width` (a word wider than the line stands alone), "\n" breaking a line, a
// tab moving to the next multiple of 48; each line as high as its highest run; lines aligned
// as their paragraph says. An empty paragraph is one line of `emptyHeight`.
std::vector<RRtfPiece> Rtf_Layout(const std::vector<RRtfParagraph>& text, int32_t width,
                                  int32_t emptyHeight, const RRtfMeasure& measure);

// The image's place in a panel of pw x ph: scaled by `scale` when above 0, else fitted;
// centred (integer halves).
RFormRect Splash_ImageRect(int32_t pw, int32_t ph, int32_t iw, int32_t ih, double scale);

// Files larger than these are not read.
inline constexpr size_t kSplashMaxImageFile = size_t(64) << 20;

// The splash functions' work; false when the file is missing (the caller says so).
bool Splash_ShowImage(const std::string& hostPath, int32_t delay, std::string& error);
bool Splash_ShowText(const std::string& hostPath, int32_t delay, std::string& error);
// The game information (F1 and show_info).
void Info_Show();

} // namespace quarrow
