/*
 * Implements CStream, a byte vector with a read and write position, plus the zlib and hex helpers
 * it uses. Readers take fixed-width values and length-prefixed strings and blocks. Each read is
 * checked by Need, so a short buffer throws StreamError instead of reading past the end. Nested
 * blocks come back as new CStreams, either raw, zlib-inflated or unscrambled. Writers put bytes at
 * the position and grow the vector, so a stream that is written and then given Seek(0) reads back
 * the same values.
 */
#include "data/Support_Stream.h"

#include "platform/Platform_File.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <zlib.h>

namespace quarrow {

// Values are copied to and from memory as they lie, so the stored byte order is only right on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "stored data is little-endian");

void CStream::Need(size_t n) const {
    if (n > Remaining()) throw StreamError("read past the end of the stream");
}

void CStream::ReadBytes(void* out, size_t n) {
    Need(n);
    if (n) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
}

const uint8_t* CStream::ReadView(size_t n) {
    Need(n);
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
}

std::vector<uint8_t> CStream::ReadBlock(size_t n) {
    Need(n);
    std::vector<uint8_t> out(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
    pos_ += n;
    return out;
}

int32_t CStream::ReadInteger() {
    int32_t v;
    ReadBytes(&v, 4);
    return v;
}

double CStream::ReadReal() {
    double v;
    ReadBytes(&v, 8);
    return v;
}

// Any positive integer is true, and zero or negative is false, which matches the 1 or 0 that
// WriteBoolean stores.
bool CStream::ReadBoolean() {
    return ReadInteger() > 0;
}

std::string CStream::ReadString() {
    int32_t n = ReadInteger();
    // A zero or negative length reads as an empty string and uses up only the four length bytes.
    if (n <= 0) return {};
    Need(size_t(n));
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), size_t(n));
    pos_ += size_t(n);
    return s;
}

CStream CStream::ReadStream() {
    int32_t n = ReadInteger();
    if (n <= 0) return CStream();
    return CStream(ReadBlock(size_t(n)));
}

CStream CStream::ReadCompressedStream() {
    int32_t n = ReadInteger();
    // Unlike the raw block, a negative length here is an error. The bytes are inflated straight
    // from the buffer, and the position moves past them only once inflation has succeeded.
    if (n < 0) throw StreamError("negative compressed block length");
    Need(size_t(n));
    std::vector<uint8_t> out = Inflate(bytes_.data() + pos_, size_t(n));
    pos_ += size_t(n);
    return CStream(std::move(out));
}

namespace {

// Decodes a scrambled block of n bytes at `src` into `dst`, which may be `src` itself or lie
// before it in the same buffer: the first pass runs upwards, keeping each stored byte it
// still needs, so it can move the block down as it goes.
void Unscramble(uint8_t* dst, const uint8_t* src, size_t n, const std::array<uint8_t, 256>& table) {
    if (n == 0) return;
    std::array<uint8_t, 256> inverse;
    // inverse undoes the table's byte substitution, treating the table as a permutation of 0..255.
    for (int k = 0; k < 256; ++k) inverse[table[k]] = uint8_t(k);
    // Each byte is decoded against its stored predecessor.
    uint8_t previous = src[0];
    dst[0] = previous;
    for (size_t i = 1; i < n; ++i) {
        const uint8_t stored = src[i];
        // The arithmetic wraps modulo 256. For i = 1 the output is inverse[src[1]] - src[0] - 1.
        // src[i] is read before dst[i] is written and is carried on in previous, which lets dst
        // overlap src.
        dst[i] = uint8_t(inverse[stored] - previous - uint8_t(i));
        previous = stored;
    }
    // The second pass walks from the top down and swaps each byte with the one table[i & 0xFF]
    // places below it, or with byte 0 when that would fall before the start. For example, i = 3
    // with an entry of 5 swaps dst[3] and dst[0].
    for (size_t i = n; i-- > 0;) {
        const size_t t = table[i & 0xFF];
        std::swap(dst[i], dst[i >= t ? i - t : 0]);
    }
}

} // namespace

// The padding runs and the table; returns the block's length, positioned at its start.
size_t CStream::ScrambledHeader(std::array<uint8_t, 256>& table) {
    // Two padding counts come first. Each is checked against the remaining data before its run of
    // 4-byte words is skipped, so a skip of 4 * a bytes cannot move pos_ beyond the buffer.
    int32_t a = ReadInteger();
    int32_t b = ReadInteger();
    CheckCount(a, 4);
    if (a > 0) pos_ += size_t(a) * 4;
    ReadBytes(table.data(), 256);
    CheckCount(b, 4);
    if (b > 0) pos_ += size_t(b) * 4;
    int32_t n = ReadInteger();
    // A zero or negative length gives an empty block.
    if (n <= 0) return 0;
    Need(size_t(n));
    return size_t(n);
}

CStream CStream::ReadScrambledStream() {
    std::array<uint8_t, 256> table;
    const size_t n = ScrambledHeader(table);
    // The block is copied out, so this stream keeps its bytes while its position moves past them.
    std::vector<uint8_t> m(bytes_.begin() + ptrdiff_t(pos_), bytes_.begin() + ptrdiff_t(pos_ + n));
    pos_ += n;
    Unscramble(m.data(), m.data(), n, table);
    return CStream(std::move(m));
}

CStream CStream::TakeScrambledStream() {
    std::array<uint8_t, 256> table;
    const size_t n = ScrambledHeader(table);
    // The block is decoded down to offset 0 of the stream's own buffer. The vector is then cut to
    // n bytes, which drops the header and anything after the block, and is moved into the result.
    Unscramble(bytes_.data(), bytes_.data() + pos_, n, table);
    bytes_.resize(n);
    pos_ = 0;
    return CStream(std::move(bytes_));
}

void CStream::CheckCount(int64_t n, size_t minBytes) const {
    if (n <= 0) return;
    // A minBytes of 0 counts as 1. Example: with 40 bytes left and 12 bytes per item, n may be at
    // most 3, and n = 4 throws. Dividing Remaining, rather than multiplying n, keeps the test free
    // of overflow.
    if (minBytes == 0) minBytes = 1;
    if (uint64_t(n) > Remaining() / minBytes) throw StreamError("stored count exceeds the data");
}

void CStream::WriteBytes(const void* data, size_t n) {
    // A Seek past the end leaves a gap, which this resize fills with zero bytes before the data
    // lands. Writing inside the stream overwrites the bytes in place.
    if (pos_ > bytes_.size()) bytes_.resize(pos_);
    if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
    if (n) std::memcpy(bytes_.data() + pos_, data, n);
    pos_ += n;
}

void CStream::WriteInteger(int32_t v) {
    WriteBytes(&v, 4);
}
void CStream::WriteReal(double v) {
    WriteBytes(&v, 8);
}
void CStream::WriteBoolean(bool v) {
    // Stored as 1 or 0.
    WriteInteger(int32_t(uint8_t(v) & 0x7F));
}

void CStream::WriteString(std::string_view s) {
    WriteInteger(int32_t(s.size()));
    WriteBytes(s.data(), s.size());
}

void CStream::WriteStream(const CStream& s) {
    WriteInteger(int32_t(s.Size()));
    WriteBytes(s.bytes_.data(), s.Size());
}

void CStream::WriteCompressedStream(const CStream& s) {
    // The length written is that of the compressed bytes, which ReadCompressedStream reads back
    // before inflating.
    std::vector<uint8_t> z = Deflate(s.bytes_.data(), s.Size());
    WriteInteger(int32_t(z.size()));
    WriteBytes(z.data(), z.size());
}

bool CStream::LoadFromFile(const std::string& path) {
    std::vector<uint8_t> data;
    // On failure the stream keeps its old bytes and position.
    if (!platform::ReadWholeFile(path, data)) return false;
    bytes_ = std::move(data);
    pos_ = 0;
    return true;
}

bool CStream::SaveToFile(const std::string& path) const {
    // Opening truncates any existing file. The result is false if either the open or the write
    // failed.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
    return bool(f);
}

std::vector<uint8_t> Inflate(const uint8_t* data, size_t n, size_t limit) {
    // Inflated into raw memory that grows without being zeroed (pages of a large block are
    // only touched as they fill), then copied once into the result.
    struct RBuffer {
        uint8_t* p = nullptr;
        ~RBuffer() { std::free(p); }
    } out;
    // capacity is the size of the raw buffer, and produced is the number of bytes inflated into it
    // so far.
    size_t capacity = 0, produced = 0;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw StreamError("inflate init failed");
    auto fail = [&z](const char* why) {
        inflateEnd(&z);
        throw StreamError(why);
    };
    z.next_in = const_cast<Bytef*>(data);
    // zlib counts in 32-bit uInt, so a larger input is handed over in pieces, with inLeft holding
    // what has not yet been given.
    z.avail_in = uInt(std::min<size_t>(n, UINT32_MAX));
    size_t inLeft = n - z.avail_in;
    for (;;) {
        if (produced == capacity) {
            if (capacity >= limit) fail("inflated block too large");
            // Growth starts at four times the input size, with a minimum of 256, then doubles,
            // capped at limit. An input of 100 bytes gives 400, then 800, then 1600. A full buffer
            // that is already at limit throws.
            const size_t grown =
                std::min(limit, capacity ? capacity * 2 : std::max<size_t>(n * 4, 256));
            auto* p = static_cast<uint8_t*>(std::realloc(out.p, grown));
            if (!p) fail("inflated block too large");
            out.p = p;
            capacity = grown;
        }
        z.next_out = out.p + produced;
        // Each call gets at most 1 GiB of room so that the count fits a uInt. produced is advanced
        // by what inflate actually filled.
        z.avail_out = uInt(std::min<size_t>(capacity - produced, 1u << 30));
        const uInt before = z.avail_out;
        if (z.avail_in == 0 && inLeft) {
            z.avail_in = uInt(std::min<size_t>(inLeft, UINT32_MAX));
            inLeft -= z.avail_in;
        }
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += before - z.avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR with no output room only means the buffer is full, and it is grown on the
        // next turn; any other error means bad data. Input used up, room left and no stream end
        // mean the data stops early.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) fail("bad compressed block");
        if (rc == Z_OK && z.avail_in == 0 && inLeft == 0 && z.avail_out != 0)
            fail("truncated compressed block");
    }
    inflateEnd(&z);
    // The result is copied out of the raw buffer, which RBuffer frees both on return and when fail
    // throws.
    return std::vector<uint8_t>(out.p, out.p + produced);
}

std::vector<uint8_t> Deflate(const uint8_t* data, size_t n) {
    // compressBound gives the worst-case size, and the vector is shrunk to the actual length once
    // compression is done.
    uLongf len = compressBound(uLong(n));
    std::vector<uint8_t> out(len);
    if (compress2(out.data(), &len, data, uLong(n), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw StreamError("deflate failed");
    out.resize(len);
    return out;
}

std::string StreamToHex(const CStream& s) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.Size() * 2);
    for (uint8_t b : s.Bytes()) {
        // The high nibble comes first, so the byte 0x3C becomes "3C".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Any character that is not a hex digit counts as 0, so "4G" reads as the byte 0x40.
    return 0;
}

CStream HexToStream(std::string_view hex) {
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    // The loop stops when fewer than two characters remain, which drops an odd last character.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
    return CStream(std::move(out));
}

} // namespace quarrow
