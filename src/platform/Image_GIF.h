// GIF files in memory (giflib): every frame of an animation with its place and disposal, the
// frames composed as the sprite loader draws them, and writing, which the tests use to make
// their files.
#pragma once

#include "platform/Image_BMP.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::platform {

enum EGifDisposal : int32_t {
    kGifDisposalNone = 0, // not specified
    kGifDoNotDispose = 1, // the frame stays for the next one to draw over
    kGifRestoreBackground = 2,
    kGifRestorePrevious = 3,
};

struct RGifFrame {
    int32_t left = 0, top = 0, width = 0, height = 0;
    // 0xAARRGGBB, rows from the top; the transparent colour index gives alpha 0.
    std::vector<uint32_t> pixels;
    int32_t disposal = kGifDisposalNone;
    int32_t delay = 0; // hundredths of a second
};

struct RGifImage {
    int32_t width = 0, height = 0; // the logical screen
    std::vector<RGifFrame> frames;
};

// False with `error` set when the data is not a GIF, holds no complete frame, or its screen,
// a frame or all frames together exceed kMaxDecodedPixels. A file damaged after a complete
// frame gives the frames before the damage.
bool DecodeGIF(const uint8_t* data, size_t size, RGifImage& out, std::string& error);

// The frames as drawn one after another on a canvas of the screen size filled with `canvas`
// (an opaque 0xAARRGGBB colour): each result is the canvas after drawing the frame's visible
// pixels at its place; then the canvas is filled again unless the frame is not to be disposed.
std::vector<RDecodedImage> ComposeGIF(const RGifImage& gif, uint32_t canvas);

// A GIF89a of the frames, each with its own palette of its colours plus a transparent index
// for its pixels of alpha 0, rows interlaced when asked; empty when a frame has more than 255
// colours, lies outside the screen or the sizes are not 1 ... 65535.
std::vector<uint8_t> EncodeGIF(const RGifImage& gif, bool interlace = false);

} // namespace quarrow::platform
