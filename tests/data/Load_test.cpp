// The container end to end: what the writer writes the loader reads back, and every failure
// of a broken file gives its one message.
#include "Record_Bytes.h"
#include "data/Game_Writer.h"
#include "data/Runner_Load.h"
#include "fixtures/Fixture_Game.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace quarrow;
using quarrow::test::Bytes;

namespace {

// Compares the lists slot by slot, so empty slots must line up and names are compared even for
// them; Kind() labels each failure.
template <class T> void ExpectSameList(const CResourceList<T>& a, const CResourceList<T>& b) {
    ASSERT_EQ(a.Count(), b.Count()) << a.Kind();
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a.Exists(i), b.Exists(i)) << a.Kind() << ' ' << i;
        EXPECT_EQ(a.Name(i), b.Name(i)) << a.Kind() << ' ' << i;
        if (a.Exists(i) && b.Exists(i)) {
            EXPECT_TRUE(*a.Get(i) == *b.Get(i)) << a.Kind() << ' ' << i;
        }
    }
}

// Compares field by field so a failure names the field that differs, and trigger slots are
// compared by presence before content.
void ExpectSameGame(const CGameData& a, const CGameData& b) {
    EXPECT_EQ(a.debug, b.debug);
    EXPECT_TRUE(a.settings == b.settings);
    EXPECT_EQ(a.libraryName, b.libraryName);
    EXPECT_EQ(a.library, b.library);
    EXPECT_EQ(a.gameId, b.gameId);
    EXPECT_EQ(a.multiplayerId, b.multiplayerId);
    EXPECT_EQ(a.extensions, b.extensions);
    ASSERT_EQ(a.triggers.size(), b.triggers.size());
    for (size_t i = 0; i < a.triggers.size(); ++i) {
        ASSERT_EQ(bool(a.triggers[i]), bool(b.triggers[i])) << i;
        if (a.triggers[i]) {
            EXPECT_TRUE(*a.triggers[i] == *b.triggers[i]) << i;
        }
    }
    EXPECT_EQ(a.constants, b.constants);
    ExpectSameList(a.sounds, b.sounds);
    ExpectSameList(a.sprites, b.sprites);
    ExpectSameList(a.backgrounds, b.backgrounds);
    ExpectSameList(a.paths, b.paths);
    ExpectSameList(a.scripts, b.scripts);
    ExpectSameList(a.fonts, b.fonts);
    ExpectSameList(a.timelines, b.timelines);
    ExpectSameList(a.objects, b.objects);
    ExpectSameList(a.rooms, b.rooms);
    EXPECT_EQ(a.lastInstanceId, b.lastInstanceId);
    EXPECT_EQ(a.lastTileId, b.lastTileId);
    EXPECT_EQ(a.includedFiles, b.includedFiles);
    EXPECT_TRUE(a.gameInfo == b.gameInfo);
    EXPECT_EQ(a.libraryCode, b.libraryCode);
    EXPECT_EQ(a.roomOrder, b.roomOrder);
}

// Collects everything one load reports: the result, the error message, each shown message and each
// progress call.
struct Loaded {
    bool ok = false;
    std::string message;
    std::vector<std::string> shown;
    std::vector<std::pair<int, std::string>> progress;
    CGameData game;
};

// The hooks append into r by reference; they are only called during Runner_LoadGameData, while r
// is still alive.
Loaded Load(std::vector<uint8_t> bytes) {
    Loaded r;
    LoadHooks hooks;
    hooks.showMessage = [&r](const std::string& m) { r.shown.push_back(m); };
    hooks.progress = [&r](int p, const std::string& t) { r.progress.emplace_back(p, t); };
    CStream file(std::move(bytes));
    r.ok = Runner_LoadGameData(file, r.game, hooks, r.message);
    return r;
}

// A write failure fails the calling test without aborting it, and the returned bytes are then
// whatever the writer left.
std::vector<uint8_t> GameFile(const CGameData& game, std::vector<uint8_t> prefix = {}) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(WriteGameFile(game, prefix, out, error)) << error;
    return out;
}

TEST(Load, RichGameRoundTrips) {
    CGameData written = fixtures::RichGame();
    Loaded r = Load(GameFile(written));
    ASSERT_TRUE(r.ok) << r.message;
    // What loading computes: the stretched layer's scales from the room and image sizes.
    CRoom* room = written.rooms.Get(0);
    room->backgrounds[2].xscale = 320.0 / 8;
    room->backgrounds[2].yscale = 240.0 / 2;
    ExpectSameGame(written, r.game);
    // A clean load shows no message.
    EXPECT_TRUE(r.shown.empty());
}

TEST(Load, ProgressFollowsTheChunkOrder) {
    Loaded r = Load(GameFile(fixtures::MinimalGame()));
    ASSERT_TRUE(r.ok) << r.message;
    // The order is fixed, but the numbers do not rise monotonically: extension packages report 0
    // right after 1 for reading data.
    std::vector<std::pair<int, std::string>> expected = {
        {1, "Reading data"},         {0, "Loading extension packages"},
        {5, "Loading triggers"},     {6, "Loading constants"},
        {7, "Loading sounds"},       {10, "Loading sprites"},
        {23, "Loading backgrounds"}, {30, "Loading paths"},
        {32, "Loading scripts"},     {34, "Loading fonts"},
        {36, "Loading time lines"},  {38, "Loading objects"},
        {40, "Loading rooms"},       {43, "Loading included files"},
        {45, "Loading help"},        {47, "Loading library init code"},
        {49, "Loading room order"}};
    EXPECT_EQ(r.progress, expected);
}

TEST(Load, ShortFileIsNotAGame) {
    // A thousand zero bytes hold no signature at any probe offset.
    Loaded r = Load(std::vector<uint8_t>(1000, 0));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error: Not a valid game file.");
    // Long enough, but the signature sits between probe offsets.
    std::vector<uint8_t> data = GameFile(fixtures::MinimalGame());
    // The inserted bytes push the signature three bytes past the first probe, where no probe
    // looks.
    data.insert(data.begin() + kFirstProbeOffset, 3, 0);
    EXPECT_EQ(Load(data).message, "Error: Not a valid game file.");
}

TEST(Load, SignatureOnTheFourthProbe) {
    // A prefix that runs past the third probe offset, whose earlier probes hold other values.
    std::vector<uint8_t> prefix(kFirstProbeOffset + 2 * kProbeStep + 5, 0xAB);
    EXPECT_EQ(GameDataOffsetAfter(prefix), int64_t(kFirstProbeOffset + 3 * kProbeStep));
    std::vector<uint8_t> file = GameFile(fixtures::MinimalGame(), prefix);
    EXPECT_EQ(Runner_LocateGameData(CStream(file)),
              int64_t(kFirstProbeOffset + 3 * kProbeStep + 4));
    EXPECT_TRUE(Load(file).ok);
}

TEST(Load, PrefixAlreadyHoldingTheSignatureCannotCarryAGame) {
    // The signature already sits at the second probe, so a game placed after the prefix could
    // never be found first. The offset is -1 and the write fails.
    std::vector<uint8_t> prefix(kFirstProbeOffset + kProbeStep + 10, 0);
    Bytes sig;
    sig.I(kGameSignature);
    std::copy(sig.b.begin(), sig.b.end(), prefix.begin() + kFirstProbeOffset + kProbeStep);
    EXPECT_EQ(GameDataOffsetAfter(prefix), -1);
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(WriteGameFile(fixtures::MinimalGame(), prefix, out, error));
}

TEST(Load, WrongVersion) {
    std::vector<uint8_t> file = GameFile(fixtures::MinimalGame());
    // This is the low byte of the version right after the signature: 0x31F, which is 799.
    file[kFirstProbeOffset + 4] = 0x1F; // 800 is 0x320
    Loaded r = Load(file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error: Wrong version number.");
}

TEST(Load, TruncatedFileIsCorrupted) {
    std::vector<uint8_t> file = GameFile(fixtures::RichGame());
    // Cuts of 7, 200 and 2000 bytes from the end all give the same corruption message.
    for (size_t cut : {size_t(7), size_t(200), size_t(2000)}) {
        std::vector<uint8_t> shorter(file.begin(), file.end() - long(cut));
        Loaded r = Load(shorter);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Failed to load the game data. File seems corrupted.") << cut;
    }
}

// A resource body laid out by hand: every chunk empty except one room and the room order.
// `bad` names the chunk (0..15) whose version is stored wrong, -1 for none.
std::vector<uint8_t> HandBody(int bad) {
    // Only the chosen chunk's version is raised by 1, so every other chunk stays valid.
    auto v = [bad](int chunk, int32_t version) { return chunk == bad ? version + 1 : version; };
    Bytes b;
    b.I(2).I(7).I(8); // padding count and two padding integers
    b.B(true).I(99);  // reserved, game id
    for (int i = 0; i < 16; ++i) b.b.push_back(uint8_t(i));
    b.I(v(0, 700)).I(0);                               // extension packages
    b.I(v(1, 800)).I(0);                               // triggers
    b.I(v(2, 800)).I(0);                               // constants
    // Chunks 3 to 10 share the empty layout: version 800 and count 0.
    for (int c = 3; c <= 10; ++c) b.I(v(c, 800)).I(0); // sounds .. objects
    CStream roomSlot;                                  // one room, written by its own writer
    roomSlot.WriteBoolean(true);
    roomSlot.WriteString("rm");
    // The room slot holds the exists flag, the name and a default room, compressed as one block
    // after the count of 1.
    CRoom().Write(roomSlot);
    CStream rooms;
    rooms.WriteCompressedStream(roomSlot);
    b.I(v(11, 800)).I(1).Raw(rooms.Bytes());
    b.I(100000).I(10000000); // last instance and tile ids
    b.I(v(12, 800)).I(0);    // included files
    CStream info;
    // Colour, window flag, caption, four position integers and four flags, followed by an empty
    // text, in the field order that Help_test checks.
    info.WriteInteger(0xFFFFFF);
    info.WriteBoolean(false);
    info.WriteString("Game Information");
    for (int i = 0; i < 4; ++i) info.WriteInteger(i);
    for (int i = 0; i < 4; ++i) info.WriteBoolean(false);
    info.WriteInteger(0); // empty text block
    CStream infoBlock;
    infoBlock.WriteCompressedStream(info);
    b.I(v(13, 800)).Raw(infoBlock.Bytes());
    b.I(v(14, 500)).I(0);      // library init code
    // One entry is needed here, since an empty room order fails to read.
    b.I(v(15, 700)).I(1).I(0); // room order
    return b.b;
}

TEST(Load, HandMadeBodyLoads) {
    std::vector<uint8_t> bytes = HandBody(-1);
    CStream body(bytes);
    CGameData game;
    // Reads the body without the file header; nothing remaining shows that all sixteen chunks and
    // the ids between them were consumed.
    ASSERT_TRUE(Runner_ReadBody(body, game, LoadHooks{}));
    EXPECT_EQ(body.Remaining(), 0u);
    EXPECT_EQ(game.gameId, 99);
    EXPECT_EQ(game.rooms.Count(), 1);
    EXPECT_EQ(game.rooms.Name(0), "rm");
    EXPECT_EQ(game.roomOrder, std::vector<int32_t>{0});
    EXPECT_EQ(game.gameInfo.caption, "Game Information");
}

TEST(Load, EveryChunkWithAWrongVersionFails) {
    // Each of the sixteen chunk versions is broken in turn, and each must make the body read fail.
    for (int chunk = 0; chunk < 16; ++chunk) {
        std::vector<uint8_t> bytes = HandBody(chunk);
        CStream body(bytes);
        CGameData game;
        EXPECT_FALSE(Runner_ReadBody(body, game, LoadHooks{})) << "chunk " << chunk;
    }
}

// A whole game file around a hand-made body: the header written field by field.
std::vector<uint8_t> FileWithBody(const std::vector<uint8_t>& body) {
    CStream h;
    h.WriteInteger(kGameSignature);
    // After the signature come version 800, a false flag, default settings, a library name string
    // and an empty compressed block, and then the scrambled body.
    h.WriteInteger(800);
    h.WriteBoolean(false);
    CSettings().Write(h);
    h.WriteString("D3DX8.dll");
    h.WriteCompressedStream(CStream());
    std::array<uint8_t, 256> table;
    // A table mapping k to 255 - k is a permutation of all byte values.
    for (int k = 0; k < 256; ++k) table[size_t(k)] = uint8_t(255 - k);
    WriteScrambledStream(h, body, table, 1, 2);
    // Sized once and copied into: GCC 12 misreads an insert at the end of the zeroed probe
    // area as a copy out of bounds.
    std::vector<uint8_t> file(kFirstProbeOffset + h.Bytes().size(), 0);
    std::copy(h.Bytes().begin(), h.Bytes().end(), file.begin() + kFirstProbeOffset);
    return file;
}

TEST(Load, BadChunkVersionThroughTheWholeFile) {
    // Chunk 3 is the first of the sounds..objects run; its failure surfaces as the resource-data
    // message.
    Loaded bad = Load(FileWithBody(HandBody(3)));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, "Error: Error in resource data.");
    Loaded good = Load(FileWithBody(HandBody(-1)));
    EXPECT_TRUE(good.ok) << good.message;
}

TEST(Load, ScrambleRoundTripForEveryLength) {
    // The fixed seed makes the shuffled table and the data repeatable.
    std::mt19937 rng(5);
    std::array<uint8_t, 256> table;
    for (int k = 0; k < 256; ++k) table[size_t(k)] = uint8_t(k);
    std::shuffle(table.begin(), table.end(), rng);
    // The lengths include 0 and values around 255, 256 and 257, next to the table size.
    for (size_t n : {0, 1, 2, 255, 256, 257, 1000}) {
        std::vector<uint8_t> plain(n);
        for (auto& b : plain) b = uint8_t(rng());
        CStream s;
        s.WriteInteger(77); // what comes before the block in a game file
        WriteScrambledStream(s, plain, table, 3, 0);
        // Seeking to 4 skips the leading integer, so the block is read from where it starts.
        s.Seek(4);
        EXPECT_EQ(s.ReadScrambledStream().Bytes(), plain) << n;
        // Decoded in place, moved down to the start of the buffer it shares.
        s.Seek(4);
        // The in-place read is run on a fresh seek over the same bytes, after the copying read.
        EXPECT_EQ(s.TakeScrambledStream().Bytes(), plain) << n;
    }
}

TEST(Load, ActionFunctionsResolveScriptsThenExtensionsThenBuiltIns) {
    CGameData game = fixtures::RichGame();
    LoadHooks hooks;
    hooks.builtinFunction = [](const std::string& name) { return name == "abs" ? 7 : -1; };
    // Script names are tried first (scr_move gives 100000), then extension functions (tools_add
    // gives 500000), then the builtin hook (abs gives 7). A name known nowhere gives -1.
    EXPECT_EQ(ResolveActionFunction(game, hooks, "scr_move"), 100000);
    EXPECT_EQ(ResolveActionFunction(game, hooks, "tools_add"), 500000);
    EXPECT_EQ(ResolveActionFunction(game, hooks, "abs"), 7);
    EXPECT_EQ(ResolveActionFunction(game, hooks, "nothing"), -1);
}

} // namespace
