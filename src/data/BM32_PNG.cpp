/*
 * Encodes a TBitmap32 as a PNG file: unfiltered 8-bit RGBA scanlines, compressed by zlib into one
 * IDAT chunk between IHDR and IEND. It can also write that file to a path. An empty byte vector
 * signals every failure (empty image, oversized data, compression error), and PNG_Save then writes
 * nothing and returns false.
 */
#include "data/BM32_PNG.h"

#include "platform/Support_File.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace quarrow {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk's length field holds at most 2^31 - 1.
constexpr uint64_t kMaxChunkData = uint64_t(std::numeric_limits<int32_t>::max());

// PNG stores its integers big-endian, most significant byte first.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    // The length counts only the data, not the type or the CRC.
    Put32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    // The CRC covers the type and the data, not the length.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32_z(crc, out.data() + start, out.size() - start);
    Put32(out, uint32_t(crc));
}

} // namespace

std::vector<uint8_t> PNG_Encode(const TBitmap32& image) {
    if (image.Empty()) return {};
    const uint64_t w = uint64_t(image.width), h = uint64_t(image.height);
    // Each row is one filter byte plus 4 bytes per pixel, so width 100 gives 401 bytes.
    const uint64_t lineBytes = 1 + 4 * w;
    // Limiting the raw size to the chunk maximum keeps it within size_t and the uLong that
    // compress2 takes.
    if (lineBytes * h > kMaxChunkData) return {};
    std::vector<uint8_t> raw(size_t(lineBytes * h));
    uint8_t* p = raw.data();
    for (uint64_t y = 0; y < h; ++y) {
        *p++ = 0; // filter: none
        const uint32_t* row = &image.pixels[size_t(y * w)];
        for (uint64_t x = 0; x < w; ++x) {
            // Each ARGB word is stored in PNG order: red, green, blue, then alpha.
            const uint32_t v = row[x];
            *p++ = uint8_t(v >> 16);
            *p++ = uint8_t(v >> 8);
            *p++ = uint8_t(v);
            *p++ = uint8_t(v >> 24);
        }
    }
    // compressBound gives the worst-case size for the buffer; compress2 then lowers packedSize to
    // the bytes actually produced.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK ||
        packedSize > kMaxChunkData)
        return {};

    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    Put32(header, uint32_t(w));
    Put32(header, uint32_t(h));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // depth, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header.data(), header.size());
    // packedSize, not packed.size(), so the unused end of the buffer is left out.
    Chunk(out, "IDAT", packed.data(), packedSize);
    Chunk(out, "IEND", nullptr, 0);
    return out;
}

bool PNG_Save(const TBitmap32& image, const std::string& path) {
    const std::vector<uint8_t> bytes = PNG_Encode(image);
    // The short-circuit means a failed encoding never creates or replaces the file.
    return !bytes.empty() && platform::WriteFileReplacing(path, bytes.data(), bytes.size());
}

} // namespace quarrow
