/*
 * Checks the byte form of included-file records and of the chunk that holds them. It covers a
 * default record's exact bytes, a data block read only when a record is both stored and present, a
 * full chunk round trip, and failure on wrong versions or impossible counts. Each test builds a
 * CStream by hand or with the write routines and rewinds it with Seek(0) before reading.
 */
#include "data/DataNew_Class.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Packs each value as one stream integer, so expected bytes can be written as a list of numbers in
// write order.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    CStream s;
    for (int32_t v : values) s.WriteInteger(v);
    return s.Bytes();
}

// The expected list matches only because each empty string and each boolean here take the width of
// one integer, as the equality proves.
TEST(IncludedFile, DefaultRecordBytesByHand) {
    CStream s;
    CDataFile().Write(s);
    // version, name "", source "", stored 0, size 0, present 0, mode 2, folder "",
    // overwrite 0, free after export 1, remove at game end 1
    EXPECT_EQ(s.Bytes(), Ints({800, 0, 0, 0, 0, 0, 2, 0, 0, 1, 1}));
}

TEST(IncludedFile, DataBlockOnlyWhenStoredAndPresent) {
    struct Case {
        bool stored, present;
    };
    // Each case leaves out one or both flags, so no data block may be read even though size says
    // 5.
    for (Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        // Hand-made record: if a data block were read, it would swallow the export mode (3) as
        // its length and everything after would be off.
        CStream s;
        s.WriteInteger(800);
        s.WriteString("a.txt");
        s.WriteString("C:\\src\\a.txt");
        s.WriteBoolean(c.stored);
        s.WriteInteger(5);
        s.WriteBoolean(c.present);
        s.WriteInteger(3);
        s.WriteString("out");
        s.WriteBoolean(true);
        s.WriteBoolean(false);
        s.WriteBoolean(false);
        s.Seek(0);
        CDataFile f;
        ASSERT_TRUE(f.Read(s));
        EXPECT_EQ(s.Remaining(), 0u);
        EXPECT_TRUE(f.data.empty());
        EXPECT_EQ(f.stored, c.stored);
        EXPECT_EQ(f.dataPresent, c.present);
        EXPECT_EQ(f.size, 5);
        EXPECT_EQ(f.exportMode, 3);
        EXPECT_EQ(f.exportFolder, "out");
        EXPECT_TRUE(f.overwrite);
        EXPECT_FALSE(f.freeAfterExport);
        EXPECT_FALSE(f.removeAtGameEnd);
    }
}

TEST(IncludedFile, ChunkRoundTrip) {
    CDataFile withData;
    withData.fileName = "music.ogg";
    withData.sourcePath = "C:\\game\\music.ogg";
    withData.stored = true;
    withData.size = 4;
    withData.dataPresent = true;
    withData.data = {'O', 'g', 'g', 'S'};
    withData.exportMode = kExportTempFolder;
    withData.overwrite = true;
    withData.freeAfterExport = false;
    CDataFile linked;
    linked.fileName = "notes.txt";
    linked.exportMode = kExportGivenFolder;
    linked.exportFolder = "saves";
    linked.removeAtGameEnd = false;
    std::vector<CDataFile> files = {withData, linked, CDataFile()};

    CStream s;
    WriteIncludedFileChunk(s, files);
    s.Seek(0);
    std::vector<CDataFile> back = {CDataFile()}; // emptied before reading
    ASSERT_TRUE(ReadIncludedFileChunk(s, back));
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(back, files);
}

TEST(IncludedFile, WrongVersionsFail) {
    CStream chunk;
    chunk.WriteInteger(799);
    chunk.WriteInteger(0);
    chunk.Seek(0);
    std::vector<CDataFile> out;
    EXPECT_FALSE(ReadIncludedFileChunk(chunk, out));

    // The chunk header is valid here, but the only record inside its compressed stream has version
    // 801, so the failure has to come from the record reader.
    CStream record;
    record.WriteInteger(801);
    CStream bad;
    bad.WriteInteger(800);
    bad.WriteInteger(1);
    bad.WriteCompressedStream(record);
    bad.Seek(0);
    EXPECT_FALSE(ReadIncludedFileChunk(bad, out));
}

TEST(IncludedFile, CountBeyondTheDataThrows) {
    CStream s;
    s.WriteInteger(800);
    // A million records are claimed with only one integer of data behind them, and the reader must
    // throw StreamError instead of returning false.
    s.WriteInteger(1000000);
    s.WriteInteger(0);
    s.Seek(0);
    std::vector<CDataFile> out;
    EXPECT_THROW(ReadIncludedFileChunk(s, out), StreamError);
}

} // namespace
