// The readers of image data from outside: single-sprite and single-background files, and the
// BMP, PNG, JPEG and GIF decoders. The first byte picks the reader.
#include "platform/Image_BMP.h"
#include "platform/Image_GIF.h"
#include "platform/Image_JPEG.h"
#include "platform/Image_PNG.h"
#include "runner/Background_Class.h"
#include "runner/Sprite_Class.h"

using namespace quarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    try {
        switch (data[0] % 6) {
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
