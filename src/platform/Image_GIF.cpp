/*
 * Reads GIF bytes from memory through giflib into frames of 0xAARRGGBB pixels, stacks those frames
 * into whole images, and encodes frames back into a GIF. DecodeGIF walks the record stream: a
 * graphics control extension fills a pending block that the next image descriptor takes for its
 * disposal, delay and transparent index, and ReadRaster then reads that image's pixels. A pixel
 * budget shared by all frames bounds the total work. ComposeGIF replays the frames in order over
 * one canvas. EncodeGIF gives each frame its own palette and writes rows in the same interlace
 * order, from kStart and kStep, that the reader uses.
 */
#include "platform/Image_GIF.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace quarrow::platform {

namespace {

// A cursor over the caller's bytes, handed to giflib as user data for Read.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// giflib's text of an error code; it has none for 0 (our own checks) and unknown codes.
std::string ErrorText(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "bad data";
}

// Copies at most what remains and reports the count, so a truncated file gives giflib a short
// read; a negative len reads nothing.
int Read(GifFileType* gif, GifByteType* buf, int len) {
    auto* in = static_cast<Input*>(gif->UserData);
    size_t n = std::min(size_t(std::max(len, 0)), in->size - in->pos);
    std::memcpy(buf, in->data + in->pos, n);
    in->pos += n;
    return int(n);
}

// Appends to the vector given to EGifOpen and always reports the whole length as written.
int Write(GifFileType* gif, const GifByteType* buf, int len) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), buf, buf + len);
    return len;
}

// Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};

// Reads the raster of the image just described into `frame`.
bool ReadRaster(GifFileType* gif, RGifFrame& frame, int transparent) {
    // A local colour map takes precedence over the global one; with neither, the indices cannot be
    // coloured.
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return false;
    const int w = desc.Width, h = desc.Height;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = w;
    frame.height = h;
    // Starting at zero leaves transparent pixels at 0x00000000.
    frame.pixels.assign(size_t(w) * size_t(h), 0);
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
        // With h=10 and interlace the passes give rows 0,8 then 4 then 2,6 then 1,3,5,7,9, each
        // read exactly once.
        for (int y = start; y < h; y += step) {
            if (DGifGetLine(gif, line.data(), w) == GIF_ERROR) return false;
            uint32_t* row = &frame.pixels[size_t(y) * size_t(w)];
            for (int x = 0; x < w; ++x) {
                int index = line[size_t(x)];
                if (index == transparent) continue;
                // An index past the map becomes opaque black.
                if (index >= map->ColorCount) {
                    row[x] = 0xFF000000u;
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                row[x] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        }
    }
    return true;
}

} // namespace

bool DecodeGIF(const uint8_t* data, size_t size, RGifImage& out, std::string& error) {
    // Reset first, so every failing return leaves out empty.
    out = RGifImage{};
    // The signature is checked before giflib sees the data.
    if (size < 6 || std::memcmp(data, "GIF", 3) != 0) {
        error = "not a GIF file";
        return false;
    }
    Input in{data, size};
    int code = 0;
    GifFileType* gif = DGifOpen(&in, Read, &code);
    if (!gif) {
        error = std::string("damaged GIF file (") + ErrorText(code) + ")";
        return false;
    }
    // Closes the handle on every path after a successful open; its error code is ignored.
    auto close = [&] {
        int e = 0;
        DGifCloseFile(gif, &e);
    };
    int64_t screen = int64_t(gif->SWidth) * gif->SHeight;
    if (gif->SWidth < 1 || gif->SHeight < 1 || screen > kMaxDecodedPixels) {
        error = "GIF screen size out of range (" + std::to_string(gif->SWidth) + "x" +
                std::to_string(gif->SHeight) + ")";
        close();
        return false;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    // Each frame is charged at least the full screen, since composition yields a full-screen image
    // per frame: with a 1000x1000 screen the 68th frame exceeds the 2^26 limit.
    int64_t budget = kMaxDecodedPixels; // all frames together, and their composition
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    bool damaged = false, tooLarge = false;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            damaged = true;
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                damaged = true;
                break;
            }
            int64_t pixels = int64_t(gif->Image.Width) * gif->Image.Height;
            budget -= std::max(pixels, screen);
            // Checked after subtracting; a frame with zero width or height is also reported as too
            // large.
            if (gif->Image.Width < 1 || gif->Image.Height < 1 || budget < 0) {
                tooLarge = true;
                break;
            }
            RGifFrame frame;
            // Values from the control block that preceded this image; it is reset after the image
            // so they do not carry to the next one.
            frame.disposal = gcb.DisposalMode;
            frame.delay = gcb.DelayTime;
            if (!ReadRaster(gif, frame, gcb.TransparentColor)) {
                damaged = true;
                break;
            }
            out.frames.push_back(std::move(frame));
            gcb = GraphicsControlBlock{};
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int ext = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &ext, &block) == GIF_ERROR) {
                damaged = true;
                break;
            }
            // block[0] is the sub-block length; a control block needs 4 data bytes.
            if (ext == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &gcb);
            // The remaining sub-blocks must be consumed to reach the next record.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    damaged = true;
                    break;
                }
            }
            if (damaged) break;
        }
    }
    // Built before close, because the damaged case reads gif->Error from the handle.
    std::string why = tooLarge  ? "GIF frames too large"
                      : damaged ? std::string("damaged GIF file (") + ErrorText(gif->Error) + ")"
                                : "GIF file without an image";
    close();
    // A damaged stream still succeeds if frames were read before the damage; those frames are
    // kept.
    if (tooLarge || out.frames.empty()) {
        error = why;
        out = RGifImage{};
        return false;
    }
    return true;
}

// Each output image is the canvas after drawing one more frame; frames are clipped to the screen
// and pixels with zero alpha leave the canvas unchanged.
std::vector<RDecodedImage> ComposeGIF(const RGifImage& gif, uint32_t canvas) {
    std::vector<RDecodedImage> result;
    if (gif.width < 1 || gif.height < 1) return result;
    const size_t w = size_t(gif.width), h = size_t(gif.height);
    std::vector<uint32_t> pixels(w * h, canvas);
    for (const RGifFrame& f : gif.frames) {
        for (int32_t y = 0; y < f.height; ++y) {
            int64_t cy = int64_t(f.top) + y;
            if (cy < 0 || cy >= int64_t(h)) continue;
            for (int32_t x = 0; x < f.width; ++x) {
                int64_t cx = int64_t(f.left) + x;
                uint32_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
                if (cx < 0 || cx >= int64_t(w) || (p >> 24) == 0) continue;
                pixels[size_t(cy) * w + size_t(cx)] = p;
            }
        }
        // A full copy of the canvas per frame.
        result.push_back(RDecodedImage{gif.width, gif.height, pixels});
        // Any disposal other than kGifDoNotDispose refills the entire canvas, not only the frame's
        // area.
        if (f.disposal != kGifDoNotDispose) std::fill(pixels.begin(), pixels.end(), canvas);
    }
    return result;
}

std::vector<uint8_t> EncodeGIF(const RGifImage& gif, bool interlace) {
    // GIF sizes are 16-bit.
    auto inRange = [](int64_t v) { return v >= 1 && v <= 65535; };
    if (!inRange(gif.width) || !inRange(gif.height) || gif.frames.empty()) return {};
    std::vector<uint8_t> bytes;
    int code = 0;
    GifFileType* file = EGifOpen(&bytes, Write, &code);
    if (!file) return {};
    bool ok = true;
    // True selects GIF89, which the control extensions need.
    EGifSetGifVersion(file, true);
    // Colour resolution 8, background 0 and no global map; each frame carries its own.
    ok = EGifPutScreenDesc(file, gif.width, gif.height, 8, 0, nullptr) != GIF_ERROR;
    for (const RGifFrame& f : gif.frames) {
        if (!ok) break;
        // A frame must lie inside the screen and hold exactly width×height pixels.
        if (!inRange(f.width) || !inRange(f.height) || f.left < 0 || f.top < 0 ||
            int64_t(f.left) + f.width > gif.width || int64_t(f.top) + f.height > gif.height ||
            f.pixels.size() != size_t(f.width) * size_t(f.height)) {
            ok = false;
            break;
        }
        // Index 0 is the transparent one; the colours follow in order of appearance.
        std::map<uint32_t, int> index;
        std::vector<GifColorType> colors{GifColorType{0, 0, 0}};
        for (uint32_t p : f.pixels) {
            // Colours are keyed by RGB alone, so any nonzero alpha counts as opaque; fully
            // transparent pixels take no entry.
            if ((p >> 24) == 0 || index.count(p & 0xFFFFFF)) continue;
            index[p & 0xFFFFFF] = int(colors.size());
            colors.push_back(GifColorType{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
        // At most 255 colours fit beside the transparent entry.
        if (colors.size() > 256) {
            ok = false;
            break;
        }
        // Palettes are a power of two of at least 2: 5 entries grow to 8.
        int count = 2;
        while (count < int(colors.size())) count *= 2;
        colors.resize(size_t(count), GifColorType{0, 0, 0});
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.DelayTime = f.delay;
        // Index 0 is declared transparent, matching the palette layout.
        gcb.TransparentColor = 0;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        ColorMapObject* map = GifMakeMapObject(count, colors.data());
        ok = map && EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(n), ext) != GIF_ERROR &&
             EGifPutImageDesc(file, f.left, f.top, f.width, f.height, interlace, map) != GIF_ERROR;
        GifFreeMapObject(map);
        std::vector<GifPixelType> line(size_t(f.width));
        // Rows are collected in the order a decoder will place them.
        std::vector<int32_t> rows;
        for (int pass = 0; pass < (interlace ? 4 : 1); ++pass)
            for (int32_t y = interlace ? kStart[pass] : 0; y < f.height;
                 y += interlace ? kStep[pass] : 1)
                rows.push_back(y);
        for (int32_t y : rows) {
            if (!ok) break;
            for (int32_t x = 0; x < f.width; ++x) {
                uint32_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
                line[size_t(x)] = GifPixelType((p >> 24) == 0 ? 0 : index[p & 0xFFFFFF]);
            }
            ok = EGifPutLine(file, line.data(), f.width) != GIF_ERROR;
        }
    }
    // The file is closed even after a failure, and a failing close fails the whole result.
    if (EGifCloseFile(file, &code) == GIF_ERROR) ok = false;
    // Any failure gives an empty vector rather than a partial file.
    return ok ? bytes : std::vector<uint8_t>{};
}

} // namespace quarrow::platform
