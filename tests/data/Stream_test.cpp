/*
 * Checks the binary stream used for game data: little-endian integers, reals, booleans and
 * length-prefixed strings, bounds checks that throw StreamError, zlib-compressed and scrambled
 * nested blocks, and hex conversion. Most tests write or hand-build bytes, seek back to 0 and read
 * them again, so each read starts from the position Seek set.
 */
#include "data/Support_Stream.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

CStream FromBytes(std::initializer_list<uint8_t> b) { return CStream(std::vector<uint8_t>(b)); }

// A boolean is read as a 4-byte integer and is true only when that integer is above zero, so
// negative values down to INT32_MIN read false.
TEST(Stream, BooleanReadsTrueOnlyAboveZero) {
    struct Case { int32_t stored; bool expected; };
    for (Case c : {Case{1, true}, Case{2, true}, Case{0, false}, Case{-1, false},
                   Case{INT32_MIN, false}}) {
        CStream s;
        s.WriteInteger(c.stored);
        s.Seek(0);
        EXPECT_EQ(s.ReadBoolean(), c.expected) << c.stored;
    }
}

TEST(Stream, BooleanIsWrittenAsOneOrZero) {
    CStream s;
    s.WriteBoolean(true);
    s.WriteBoolean(false);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Stream, NegativeStringLengthReadsEmptyAndConsumesOnlyTheLength) {
    // The first four bytes hold a negative length; the read must give an empty string and leave
    // the position at 4, so the integer 7 after it is still readable.
    CStream s = FromBytes({0xFB, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0});
    EXPECT_EQ(s.ReadString(), "");
    EXPECT_EQ(s.Position(), 4u);
    EXPECT_EQ(s.ReadInteger(), 7);
}

TEST(Stream, HandComputedEncodings) {
    CStream s;
    s.WriteInteger(-2);
    s.WriteReal(1.5);
    s.WriteString("Ab");
    // Worked bytes: -2 is FE FF FF FF, 1.5 is the IEEE double stored low byte first, and "Ab" is
    // its length 2 as a 4-byte integer followed by the raw characters with no terminator.
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF8,
                                               0x3F, 2, 0, 0, 0, 'A', 'b'}));
}

TEST(Stream, ReadPastTheEndThrows) {
    CStream s = FromBytes({1, 2, 3});
    // Three bytes cannot hold a 4-byte integer; in the next two cases the prefix declares 10 bytes
    // while only one follows.
    EXPECT_THROW(s.ReadInteger(), StreamError);
    CStream t = FromBytes({10, 0, 0, 0, 'a'});
    EXPECT_THROW(t.ReadString(), StreamError);
    CStream u = FromBytes({10, 0, 0, 0, 'a'});
    EXPECT_THROW(u.ReadStream(), StreamError);
}

TEST(Stream, CompressedBlockRoundTripAndHandMadeZlib) {
    CStream inner;
    inner.WriteString("hello");
    CStream outer;
    outer.WriteCompressedStream(inner);
    outer.Seek(0);
    CStream back = outer.ReadCompressedStream();
    EXPECT_EQ(back.Bytes(), inner.Bytes());
    EXPECT_EQ(back.Position(), 0u);

    // A stored (uncompressed) deflate block made by hand: header 78 01, final block of 2 bytes
    // "hi", Adler-32 of "hi" = 0x013B00D2.
    CStream hand = FromBytes({13, 0, 0, 0, 0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i',
                              0x01, 0x3B, 0x00, 0xD2});
    // The leading 13 counts the zlib bytes that follow the prefix.
    CStream hi = hand.ReadCompressedStream();
    EXPECT_EQ(hi.Bytes(), (std::vector<uint8_t>{'h', 'i'}));
}

TEST(Stream, BadOrTruncatedCompressedBlockThrows) {
    CStream inner;
    for (int i = 0; i < 100; ++i) inner.WriteInteger(i);
    CStream outer;
    outer.WriteCompressedStream(inner);
    std::vector<uint8_t> bytes = outer.Bytes();
    // Same declared length, data cut short.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 5);
    // Dropping the last 5 bytes keeps the length prefix, so the reader runs short of the declared
    // data.
    CStream c(cut);
    EXPECT_THROW(c.ReadCompressedStream(), StreamError);
    // Corrupted checksum.
    bytes.back() ^= 0xFF;
    CStream d(bytes);
    EXPECT_THROW(d.ReadCompressedStream(), StreamError);
    CStream garbage = FromBytes({4, 0, 0, 0, 1, 2, 3, 4});
    EXPECT_THROW(garbage.ReadCompressedStream(), StreamError);
}

TEST(Stream, InflateRespectsItsLimit) {
    std::vector<uint8_t> zeros(100000, 0);
    std::vector<uint8_t> z = Deflate(zeros.data(), zeros.size());
    EXPECT_EQ(Inflate(z.data(), z.size()).size(), zeros.size());
    // The third argument caps the inflated size; 100000 bytes of output exceed a cap of 50000, so
    // inflating throws.
    EXPECT_THROW(Inflate(z.data(), z.size(), 50000), StreamError);
}

TEST(Stream, CheckCountRejectsCountsBeyondTheData) {
    CStream s = FromBytes({0, 0, 0, 0, 0, 0, 0, 0});
    // With 8 bytes available, 2 items of 4 bytes fit and 3 need 12 and throw; a negative count
    // passes, and INT32_MAX items must throw although their byte total cannot fit in 32 bits.
    EXPECT_NO_THROW(s.CheckCount(2, 4));
    EXPECT_NO_THROW(s.CheckCount(-5, 4));
    EXPECT_THROW(s.CheckCount(3, 4), StreamError);
    EXPECT_THROW(s.CheckCount(INT32_MAX, 4), StreamError);
}

TEST(Stream, Hex) {
    // Output uses uppercase digits; input accepts either case and drops a trailing odd digit, so 7
    // digits give 3 bytes.
    EXPECT_EQ(StreamToHex(FromBytes({0x00, 0xAB, 0x7F})), "00AB7F");
    EXPECT_EQ(HexToStream("00ab7F1").Bytes(), (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
}

// Scrambled block made by hand with the identity table and no padding: n = 3 stored bytes
// [5, 7, 9]. Decoding: first pass downwards, i=2: (9 - 7 - 2) = 0; i=1: (7 - 5 - 1) = 1.
// M = [5, 1, 0]. Second pass downwards with T[i] = i: j = i - i = 0 for each i, so swap M[2]
// with M[0] ([0, 1, 5]), M[1] with M[0] ([1, 0, 5]), M[0] with itself.
TEST(Stream, ScrambledBlockHandComputed) {
    CStream s;
    s.WriteInteger(0);
    s.WriteInteger(0);
    for (int k = 0; k < 256; ++k) {
        uint8_t b = uint8_t(k);
        s.WriteBytes(&b, 1);
    }
    s.WriteInteger(3);
    uint8_t m[] = {5, 7, 9};
    s.WriteBytes(m, 3);
    s.Seek(0);
    EXPECT_EQ(s.ReadScrambledStream().Bytes(), (std::vector<uint8_t>{1, 0, 5}));
}

// With one stored byte the only swap is index 0 with itself, so neither the reversed table nor the
// padding value can move 42.
TEST(Stream, ScrambledBlockOfOneByteOnlySwapsWithItself) {
    CStream s;
    s.WriteInteger(1);
    s.WriteInteger(0);
    s.WriteInteger(12345); // padding
    for (int k = 0; k < 256; ++k) {
        uint8_t b = uint8_t(255 - k);
        s.WriteBytes(&b, 1);
    }
    s.WriteInteger(1);
    uint8_t m = 42;
    s.WriteBytes(&m, 1);
    s.Seek(0);
    EXPECT_EQ(s.ReadScrambledStream().Bytes(), (std::vector<uint8_t>{42}));
}

} // namespace
