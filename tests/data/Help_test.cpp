/*
 * Checks the game-information chunk. The writer emits the version integer 800 followed by one
 * compressed block of fields. The reader restores exactly what was written and overwrites what the
 * target held. A wrong version makes the read return false, while a block too short for its fields
 * throws.
 */
#include "data/Help_Main.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Gives each field a distinct value, and stores the text as the raw bytes of an RTF string, so
// that a skipped or swapped field shows up in the byte layout.
CGameInfo Sample() {
    CGameInfo info;
    info.backgroundColor = 0x00E1FFFF;
    info.showInGameWindow = true;
    info.caption = "About";
    info.left = -1;
    info.top = 20;
    info.width = 320;
    info.height = 240;
    info.showBorder = false;
    info.sizeable = true;
    info.stayOnTop = true;
    info.freezeGame = false;
    std::string rtf = "{\\rtf1 Hi}";
    info.text.assign(rtf.begin(), rtf.end());
    return info;
}

TEST(GameInfo, BlockLayoutByHand) {
    CStream s;
    WriteGameInfoChunk(s, Sample());
    s.Seek(0);
    EXPECT_EQ(s.ReadInteger(), 800);
    CStream block = s.ReadCompressedStream();
    EXPECT_EQ(s.Remaining(), 0u);
    CStream expected;
    // Expected order: colour, the window flag as 1, and the caption length 5, with the caption's
    // raw bytes written next.
    for (int32_t v : {0x00E1FFFF, 1, 5}) expected.WriteInteger(v);
    expected.WriteBytes("About", 5);
    // Position and size come next, then the four flags as integers (showBorder false is 0,
    // freezeGame false is 0), and finally the text length 10 ahead of the text bytes.
    for (int32_t v : {-1, 20, 320, 240, 0, 1, 1, 0, 10}) expected.WriteInteger(v);
    expected.WriteBytes("{\\rtf1 Hi}", 10);
    EXPECT_EQ(block.Bytes(), expected.Bytes());
}

TEST(GameInfo, ChunkRoundTrip) {
    for (const CGameInfo& info : {Sample(), CGameInfo()}) {
        CStream s;
        WriteGameInfoChunk(s, info);
        s.Seek(0);
        CGameInfo back;
        // A stale caption shows that the reader replaces fields rather than keeping old values.
        back.caption = "stale";
        ASSERT_TRUE(ReadGameInfoChunk(s, back));
        EXPECT_EQ(back, info);
        EXPECT_EQ(s.Remaining(), 0u);
    }
    EXPECT_EQ(CGameInfo().caption, "Game Information");
}

TEST(GameInfo, WrongVersionFailsAndTruncatedBlockThrows) {
    CStream s;
    WriteGameInfoChunk(s, Sample());
    // 800 is 0x320, so raising the low little-endian byte to 0x21 gives 801 and leaves the block
    // untouched.
    s.Bytes()[0] = 0x21; // 801
    s.Seek(0);
    CGameInfo info;
    EXPECT_FALSE(ReadGameInfoChunk(s, info));

    CStream shortBlock;
    shortBlock.WriteInteger(800);
    CStream fields;
    // The block ends after two fields, so the reader runs out of bytes inside it and throws
    // StreamError rather than returning false.
    fields.WriteInteger(0);
    fields.WriteBoolean(false);
    shortBlock.WriteCompressedStream(fields);
    shortBlock.Seek(0);
    EXPECT_THROW(ReadGameInfoChunk(shortBlock, info), StreamError);
}

} // namespace
