// JPEG files in memory (libjpeg-turbo): decoding to opaque 0xAARRGGBB words, and writing, which
// the tests use to make their files.
#pragma once

#include "platform/Image_BMP.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::platform {

// False with `error` set when the data is not a JPEG we can decode (CMYK is not), is damaged
// or exceeds kMaxDecodedPixels. Data that ends early decodes as far as it goes, the rest grey,
// as libjpeg does.
bool DecodeJPEG(const uint8_t* data, size_t size, RDecodedImage& out, std::string& error);

// A baseline JPEG of the pixels' colours (alpha ignored) at quality 1 ... 100; empty when w or
// h is below 1 or above 65500.
std::vector<uint8_t> EncodeJPEG(int32_t w, int32_t h, const uint32_t* pixels, int quality);

} // namespace quarrow::platform
