#include "data/Support_Stream.h"

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <zlib.h>

namespace quarrow {

static_assert(std::endian::native == std::endian::little, "stored data is little-endian");

void CStream::Need(size_t n) const {
    if (n > Remaining()) throw StreamError("read past the end of the stream");
}

void CStream::ReadBytes(void* out, size_t n) {
    Need(n);
    if (n) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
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

bool CStream::ReadBoolean() { return ReadInteger() > 0; }

std::string CStream::ReadString() {
    int32_t n = ReadInteger();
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
    if (n < 0) throw StreamError("negative compressed block length");
    Need(size_t(n));
    std::vector<uint8_t> out = Inflate(bytes_.data() + pos_, size_t(n));
    pos_ += size_t(n);
    return CStream(std::move(out));
}

CStream CStream::ReadScrambledStream() {
    int32_t a = ReadInteger();
    int32_t b = ReadInteger();
    CheckCount(a, 4);
    if (a > 0) pos_ += size_t(a) * 4;
    std::array<uint8_t, 256> table;
    ReadBytes(table.data(), 256);
    CheckCount(b, 4);
    if (b > 0) pos_ += size_t(b) * 4;
    int32_t n = ReadInteger();
    std::vector<uint8_t> m = n > 0 ? ReadBlock(size_t(n)) : std::vector<uint8_t>();

    std::array<uint8_t, 256> inverse;
    for (int k = 0; k < 256; ++k) inverse[table[k]] = uint8_t(k);
    // Both passes run downwards: each byte is decoded against its still-stored predecessor.
    for (size_t i = m.size(); i-- > 1;)
        m[i] = uint8_t((int(inverse[m[i]]) - int(m[i - 1]) - int(i % 256)) & 0xFF);
    for (size_t i = m.size(); i-- > 0;) {
        size_t t = table[i % 256];
        size_t j = i >= t ? i - t : 0;
        std::swap(m[i], m[j]);
    }
    return CStream(std::move(m));
}

void CStream::CheckCount(int64_t n, size_t minBytes) const {
    if (n <= 0) return;
    if (minBytes == 0) minBytes = 1;
    if (uint64_t(n) > Remaining() / minBytes) throw StreamError("stored count exceeds the data");
}

void CStream::WriteBytes(const void* data, size_t n) {
    if (pos_ > bytes_.size()) bytes_.resize(pos_);
    if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
    if (n) std::memcpy(bytes_.data() + pos_, data, n);
    pos_ += n;
}

void CStream::WriteInteger(int32_t v) { WriteBytes(&v, 4); }
void CStream::WriteReal(double v) { WriteBytes(&v, 8); }
void CStream::WriteBoolean(bool v) { WriteInteger(int32_t(uint8_t(v) & 0x7F)); }

void CStream::WriteString(std::string_view s) {
    WriteInteger(int32_t(s.size()));
    WriteBytes(s.data(), s.size());
}

void CStream::WriteStream(const CStream& s) {
    WriteInteger(int32_t(s.Size()));
    WriteBytes(s.bytes_.data(), s.Size());
}

void CStream::WriteCompressedStream(const CStream& s) {
    std::vector<uint8_t> z = Deflate(s.bytes_.data(), s.Size());
    WriteInteger(int32_t(z.size()));
    WriteBytes(z.data(), z.size());
}

bool CStream::LoadFromFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    std::streamoff size = f.tellg();
    if (size < 0) return false;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    f.seekg(0);
    if (size > 0 && !f.read(reinterpret_cast<char*>(data.data()), size)) return false;
    bytes_ = std::move(data);
    pos_ = 0;
    return true;
}

bool CStream::SaveToFile(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
    return bool(f);
}

std::vector<uint8_t> Inflate(const uint8_t* data, size_t n, size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw StreamError("inflate init failed");
    std::vector<uint8_t> out;
    out.resize(std::min<size_t>(limit, std::max<size_t>(n * 4, 256)));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(n);
    int rc = Z_OK;
    size_t produced = 0;
    while (true) {
        if (produced == out.size()) {
            if (out.size() >= limit) {
                inflateEnd(&z);
                throw StreamError("inflated block too large");
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        z.next_out = out.data() + produced;
        z.avail_out = uInt(std::min<size_t>(out.size() - produced, 1u << 30));
        uInt before = z.avail_out;
        rc = inflate(&z, Z_NO_FLUSH);
        produced += before - z.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
            inflateEnd(&z);
            throw StreamError("bad compressed block");
        }
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            throw StreamError("truncated compressed block");
        }
    }
    inflateEnd(&z);
    out.resize(produced);
    return out;
}

std::vector<uint8_t> Deflate(const uint8_t* data, size_t n) {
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
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

CStream HexToStream(std::string_view hex) {
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
    return CStream(std::move(out));
}

} // namespace quarrow
