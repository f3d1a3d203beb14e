/*
 * Covers two small chunks: library init code (version 500, a count, then that many strings) and
 * room order (version 700, a count, then that many room indices). Reads replace the target vector.
 * A count larger than the remaining bytes can hold throws StreamError instead of returning false.
 */
#include "data/Library_Chunks.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Returns raw bytes rather than a rewound stream, so the result can be compared with Bytes() or
// passed to the CStream constructor.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    CStream s;
    for (int32_t v : values) s.WriteInteger(v);
    return s.Bytes();
}

TEST(LibraryCode, RoundTripAndLayout) {
    // An empty string and CR LF text check that strings keep their exact bytes.
    std::vector<std::string> code = {"action_x = 1;", "", "{\r\n}"};
    CStream s;
    WriteLibraryCodeChunk(s, code);
    CStream expected;
    expected.WriteInteger(500);
    expected.WriteInteger(3);
    for (const std::string& c : code) expected.WriteString(c);
    EXPECT_EQ(s.Bytes(), expected.Bytes());
    s.Seek(0);
    std::vector<std::string> back = {"stale"};
    ASSERT_TRUE(ReadLibraryCodeChunk(s, back));
    EXPECT_EQ(back, code);

    CStream none(Ints({500, 0}));
    ASSERT_TRUE(ReadLibraryCodeChunk(none, back));
    EXPECT_TRUE(back.empty());
}

TEST(LibraryCode, WrongVersionFailsAndHugeCountThrows) {
    std::vector<std::string> back;
    CStream wrong(Ints({700, 0}));
    EXPECT_FALSE(ReadLibraryCodeChunk(wrong, back));
    CStream huge(Ints({500, 1 << 30, 0}));
    EXPECT_THROW(ReadLibraryCodeChunk(huge, back), StreamError);
}

TEST(RoomOrder, RoundTripByHand) {
    CStream s;
    WriteRoomOrderChunk(s, {2, 0, 1});
    EXPECT_EQ(s.Bytes(), Ints({700, 3, 2, 0, 1}));
    s.Seek(0);
    std::vector<int32_t> order;
    ASSERT_TRUE(ReadRoomOrderChunk(s, order));
    EXPECT_EQ(order, (std::vector<int32_t>{2, 0, 1}));
}

TEST(RoomOrder, EmptyOrNegativeCountOrWrongVersionFails) {
    // Unlike library code, room order rejects zero or negative counts, as well as versions 500 and
    // 800.
    for (auto bytes : {Ints({700, 0}), Ints({700, -1}), Ints({500, 1, 0}), Ints({800, 1, 0})}) {
        CStream s(bytes);
        std::vector<int32_t> order;
        EXPECT_FALSE(ReadRoomOrderChunk(s, order));
    }
    // 2^30 entries cannot fit in the four bytes that remain.
    CStream huge(Ints({700, 1 << 30, 0}));
    std::vector<int32_t> order;
    EXPECT_THROW(ReadRoomOrderChunk(huge, order), StreamError);
}

} // namespace
