// Writes the seed corpus of fuzz_images: each reader's own writer output.
#include "platform/Image_BMP.h"
#include "platform/Image_GIF.h"
#include "platform/Image_JPEG.h"
#include "platform/Image_PNG.h"
#include "data/BM32_PNG.h"
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"

#include <fstream>
#include <string>

using namespace quarrow;

// The first byte is the kind, which fuzz_images reduces with `% 8` to pick its reader.
static void Save(const std::string& path, uint8_t kind, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.put(char(kind));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string dir = argv[1];
    // The pixels form a 5 by 3 checkerboard: where x + y is odd they are opaque 0xFF336699, and
    // elsewhere they are 0 with zero alpha. The seeds therefore carry both alpha extremes for the
    // transparency treatments.
    TBitmap32 image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.SetPixel(x, y, (x + y) % 2 ? 0xFF336699u : 0x00000000u);
    CSprite sprite;
    // The sprite gets two identical frames, so the file holds more than one image.
    sprite.images = {image, image};
    RMaskOptions options;
    options.shape = kMaskDiamond;
    options.separate = true;
    CStream spr;
    // The sprite file is written with the mask options set above, so those fields appear in the
    // seed.
    sprite.WriteFile(spr, options);
    Save(dir + "/seed_sprite", 0, spr.Bytes());
    CBackground background;
    background.image = image;
    CStream bck;
    background.WriteFile(bck);
    Save(dir + "/seed_background", 1, bck.Bytes());
    Save(dir + "/seed_bmp", 2, platform::EncodeBMP(image.width, image.height, image.pixels.data()));
    Save(dir + "/seed_png", 3, PNG_Encode(image));
    Save(dir + "/seed_jpeg", 4,
         platform::EncodeJPEG(image.width, image.height, image.pixels.data(), 90));
    platform::RGifImage gif;
    gif.width = image.width;
    gif.height = image.height;
    // The first frame covers the whole 5 by 3 picture at (0,0). The second is a 2 by 1 patch at
    // (1,1) that restores the background, so composing has to combine both frames.
    gif.frames.push_back(platform::RGifFrame{0, 0, image.width, image.height, image.pixels,
                                             platform::kGifDoNotDispose, 5});
    gif.frames.push_back(
        platform::RGifFrame{1, 1, 2, 1, {0xFF00FF00u, 0u}, platform::kGifRestoreBackground, 5});
    const std::vector<uint8_t> gifFile = platform::EncodeGIF(gif, true);
    // Kind 5 has no case of its own in fuzz_images, so it falls to the default branch: DecodeGIF
    // and then ComposeGIF.
    Save(dir + "/seed_gif", 5, gifFile);
    // Kind 6 reads its next byte as the name index: 1 % 5 picks "a.PNG", and the PNG bytes follow
    // that byte.
    std::vector<uint8_t> pngFile = {1}; // read as "a.PNG"
    const std::vector<uint8_t> png = PNG_Encode(image);
    pngFile.insert(pngFile.end(), png.begin(), png.end());
    Save(dir + "/seed_picture_png", 6, pngFile);
    // The same GIF bytes under kind 7 go through DecodeGifFrames and are treated frame by frame.
    Save(dir + "/seed_gif_frames", 7, gifFile);
    return 0;
}
