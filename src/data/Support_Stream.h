// CStream: the in-memory byte stream that every reader and writer of stored data uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// Raised by any read past the end, a bad length or a block that does not inflate. Loading
// catches it at its boundary and reports the data as corrupted.
class StreamError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CStream {
  public:
    // Largest inflated size accepted for one compressed block: bad data must not make us
    // allocate without bound.
    static constexpr size_t kMaxInflated = size_t{1} << 30;

    CStream() = default;
    explicit CStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t Size() const { return bytes_.size(); }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
    void Seek(size_t pos) { pos_ = pos; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

    int32_t ReadInteger();
    double ReadReal();
    bool ReadBoolean();
    std::string ReadString();
    CStream ReadStream();
    CStream ReadCompressedStream();
    CStream ReadScrambledStream();
    // The same for the stream's last block: decoded in place, the stream's own buffer becomes
    // the result, so no second copy of a large body is made. The stream is left empty.
    CStream TakeScrambledStream();
    void ReadBytes(void* out, size_t n);
    // The next n bytes where they lie, valid until the stream changes.
    const uint8_t* ReadView(size_t n);
    std::vector<uint8_t> ReadBlock(size_t n);

    // Throws unless n items of at least `minBytes` each can still follow. Readers call it
    // before they allocate or loop over a stored count. Negative counts pass (they read as
    // nothing).
    void CheckCount(int64_t n, size_t minBytes) const;

    void WriteInteger(int32_t v);
    void WriteReal(double v);
    void WriteBoolean(bool v);
    void WriteString(std::string_view s);
    void WriteBytes(const void* data, size_t n);
    void WriteStream(const CStream& s);           // raw block
    void WriteCompressedStream(const CStream& s); // zlib block, default level

    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path) const;

  private:
    void Need(size_t n) const;
    size_t ScrambledHeader(std::array<uint8_t, 256>& table);
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Inflates a zlib-format buffer (header, deflate data, Adler-32); throws StreamError on bad
// data or when the result would exceed `limit`.
std::vector<uint8_t> Inflate(const uint8_t* data, size_t n, size_t limit = CStream::kMaxInflated);
std::vector<uint8_t> Deflate(const uint8_t* data, size_t n);

// Every byte as two upper-case hexadecimal digits; and back, ignoring an odd last character.
std::string StreamToHex(const CStream& s);
CStream HexToStream(std::string_view hex);

} // namespace quarrow
