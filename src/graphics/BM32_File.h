// Image files read into TBitmap32 as the loaders see them: the picture drawn over an opaque
// canvas, so loaded files are fully opaque; and the frames of an animated GIF as the sprite
// loader draws them.
#pragma once

#include "data/BM32_Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

// The canvas a loaded picture is drawn over (red 0xFE, green 0xFF, blue 0xFF), and the one
// GIF frames are drawn on (red 0x40, green 0x80, blue 0).
inline constexpr uint32_t kPictureCanvas = 0xFFFEFFFF;
inline constexpr uint32_t kGifFrameCanvas = 0xFF408000;

// The extension of the file name (from its last dot after the last folder separator, '/' or
// '\'), in lower case; empty when it has none.
std::string LowerExtension(const std::string& name);

// Decodes by the extension of `name` (any case): ".bmp", ".png", ".jpg", ".jpeg", ".jpe",
// ".gif" (its first frame). PNG transparency blends with the canvas, BMP alpha is not drawn,
// GIF transparency shows the canvas. False for other extensions and undecodable data.
bool DecodeImageFile(const std::string& name, const std::vector<uint8_t>& bytes, TBitmap32& out);
// The same from a file; false when it cannot be read.
bool LoadImageFile(const std::string& path, TBitmap32& out);

// Every frame of a GIF file, each the canvas after drawing it; the canvas is filled again
// after a frame unless the frame is not to be disposed.
bool DecodeGifFrames(const std::vector<uint8_t>& bytes, std::vector<TBitmap32>& frames);
bool LoadGifFrames(const std::string& path, std::vector<TBitmap32>& frames);

// Writes the image under a temporary name and renames it to `path`: a PNG keeping the alpha
// when the extension is ".png" in any case or `png` is set, a 32-bit BMP otherwise. False for
// an empty image or a file that cannot be written.
bool SaveImageFile(const TBitmap32& image, const std::string& path, bool png = false);

} // namespace quarrow
