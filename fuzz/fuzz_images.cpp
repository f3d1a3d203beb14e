// The readers of image data from outside: single-sprite and single-background files, the BMP,
// PNG, JPEG and GIF decoders, image files as the loaders read them (by extension) and the
// frames of an animated GIF as the sprite loader draws them, each followed by the
// transparency treatments. The first byte picks the reader.
#include "graphics/BM32_File.h"
#include "platform/Image_BMP.h"
#include "platform/Image_GIF.h"
#include "platform/Image_JPEG.h"
#include "platform/Image_PNG.h"
#include "data/BM32_Effect.h"
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"

using namespace quarrow;

// What the sprite and background loaders do to a loaded picture with every option on. The
// treatments take time in proportion to the pixels and nothing in them depends on the size,
// so large pictures (which the decoders accept up to their limit) skip them to keep each run
// short under the sanitizers.
static void Treat(TBitmap32& image) {
    if (image.pixels.size() > (size_t(1) << 20)) return;
    MakeTransparent(image);
    SmoothEdges(image);
    ColorBleed(image);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    try {
        switch (data[0] % 8) {
        case 0: {
            CStream s(std::vector<uint8_t>(rest, rest + n));
            CSprite sprite;
            sprite.ReadFile(s);
            break;
        }
        case 1: {
            CStream s(std::vector<uint8_t>(rest, rest + n));
            CBackground background;
            background.ReadFile(s);
            break;
        }
        case 2: {
            platform::RDecodedImage image;
            platform::DecodeBMP(rest, n, image);
            break;
        }
        case 3: {
            platform::RPngImage image;
            std::string error;
            platform::DecodePNG(rest, n, image, error);
            break;
        }
        case 4: {
            platform::RDecodedImage image;
            std::string error;
            platform::DecodeJPEG(rest, n, image, error);
            break;
        }
        case 6: {
            // The next byte picks the extension the file is read by.
            if (n < 1) break;
            static const char* const kNames[] = {"a.bmp", "a.PNG", "a.jpg", "a.jpeg", "a.gif"};
            TBitmap32 image;
            if (DecodeImageFile(kNames[rest[0] % 5], std::vector<uint8_t>(rest + 1, rest + n),
                                image))
                Treat(image);
            break;
        }
        case 7: {
            std::vector<TBitmap32> frames;
            if (DecodeGifFrames(std::vector<uint8_t>(rest, rest + n), frames))
                for (TBitmap32& frame : frames) Treat(frame);
            break;
        }
        default: {
            platform::RGifImage gif;
            std::string error;
            if (platform::DecodeGIF(rest, n, gif, error)) platform::ComposeGIF(gif, 0xFF408000);
            break;
        }
        }
    } catch (const StreamError&) {
    }
    return 0;
}
