/*
 * Turns image file bytes into fully opaque TBitmap32 pictures, picking the decoder by the file
 * name's extension, and writes bitmaps back as PNG or BMP. Each decode path ends in one of two
 * steps: OverCanvas blends a PNG's alpha over the picture canvas, while Opaque forces the alpha
 * byte of BMP, JPEG and composed GIF pixels to full. The Load functions first read the whole file
 * into a stream and then hand its bytes to the matching Decode function.
 */
#include "graphics/BM32_File.h"

#include "data/BM32_PNG.h"
#include "data/Support_Stream.h"
#include "platform/Image_BMP.h"
#include "platform/Image_GIF.h"
#include "platform/Image_JPEG.h"
#include "platform/Image_PNG.h"
#include "platform/Support_File.h"

#include <algorithm>

namespace quarrow {

namespace {

// Each pixel over the opaque canvas by its alpha, rounded to the nearest.
void OverCanvas(std::vector<uint32_t>& pixels) {
    for (uint32_t& p : pixels) {
        uint32_t a = p >> 24, out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t s = (p >> shift) & 0xFF, c = (kPictureCanvas >> shift) & 0xFF;
            // The loop covers the three colour bytes at shifts 0, 8 and 16, and the alpha byte
            // comes from out's initial value. Example: alpha 128 with a source byte of 0 over a
            // canvas byte of 255 gives (0 + 255*127 + 127) / 255 = 127. Alpha 255 returns the
            // source byte and alpha 0 the canvas byte. The +127 makes the division round to
            // nearest.
            out |= ((s * a + c * (255 - a) + 127) / 255) << shift;
        }
        p = out;
    }
}

TBitmap32 Opaque(int32_t w, int32_t h, std::vector<uint32_t> pixels) {
    // Only the alpha byte is forced. Colour bytes stay as decoded, so any alpha the decoder
    // produced is dropped, not blended.
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return TBitmap32::FromPlatformPixels(w, h, std::move(pixels));
}

} // namespace

std::string LowerExtension(const std::string& name) {
    size_t dot = name.find_last_of('.');
    size_t sep = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder, so "v1.2/readme" has no extension. The
    // result keeps its dot: "a/B.PNG" gives ".png".
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
    std::string ext = name.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

bool DecodeImageFile(const std::string& name, const std::vector<uint8_t>& bytes, TBitmap32& out) {
    const std::string ext = LowerExtension(name);
    std::string error;
    if (ext == ".bmp") {
        platform::RDecodedImage img;
        if (!platform::DecodeBMP(bytes.data(), bytes.size(), img)) return false;
        out = Opaque(img.width, img.height, std::move(img.pixels));
        return true;
    }
    if (ext == ".png") {
        platform::RPngImage img;
        if (!platform::DecodePNG(bytes.data(), bytes.size(), img, error)) return false;
        OverCanvas(img.pixels);
        out = TBitmap32::FromPlatformPixels(img.width, img.height, std::move(img.pixels));
        return true;
    }
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") {
        platform::RDecodedImage img;
        if (!platform::DecodeJPEG(bytes.data(), bytes.size(), img, error)) return false;
        out = Opaque(img.width, img.height, std::move(img.pixels));
        return true;
    }
    if (ext == ".gif") {
        platform::RGifImage gif;
        if (!platform::DecodeGIF(bytes.data(), bytes.size(), gif, error)) return false;
        // Trimming to one frame before composing means only the first frame is built, and it is
        // composed over the picture canvas, not the GIF frame canvas.
        gif.frames.resize(1);
        std::vector<platform::RDecodedImage> frames = platform::ComposeGIF(gif, kPictureCanvas);
        out = Opaque(frames[0].width, frames[0].height, std::move(frames[0].pixels));
        return true;
    }
    return false;
}

bool LoadImageFile(const std::string& path, TBitmap32& out) {
    CStream file;
    return file.LoadFromFile(path) && DecodeImageFile(path, file.Bytes(), out);
}

bool DecodeGifFrames(const std::vector<uint8_t>& bytes, std::vector<TBitmap32>& frames) {
    platform::RGifImage gif;
    std::string error;
    if (!platform::DecodeGIF(bytes.data(), bytes.size(), gif, error)) return false;
    // The output is cleared only after a successful decode, so on failure the caller's frames are
    // left as they were.
    frames.clear();
    for (platform::RDecodedImage& f : platform::ComposeGIF(gif, kGifFrameCanvas))
        frames.push_back(Opaque(f.width, f.height, std::move(f.pixels)));
    return true;
}

bool LoadGifFrames(const std::string& path, std::vector<TBitmap32>& frames) {
    CStream file;
    return file.LoadFromFile(path) && DecodeGifFrames(file.Bytes(), frames);
}

bool SaveImageFile(const TBitmap32& image, const std::string& path, bool png) {
    if (image.Empty()) return false;
    if (png || LowerExtension(path) == ".png") return PNG_Save(image, path);
    const std::vector<uint8_t> bmp =
        platform::EncodeBMP(image.width, image.height, image.pixels.data());
    // An empty encoding counts as failure, and nothing is written in that case.
    return !bmp.empty() && platform::WriteFileReplacing(path, bmp.data(), bmp.size());
}

} // namespace quarrow
