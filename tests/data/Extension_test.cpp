/*
 * Tests the extension-package chunk: package round trips, the seed-keyed byte substitution on each
 * package's data block, version checks on every record, clean-up of function entries after
 * reading, and unpacking of files into a folder under a temporary directory. Helpers build a
 * sample package, write it with WriteExtensionChunk and read it back through Load, which collects
 * shown messages. The folder fixture makes a scratch root with a temp subfolder, and OutsideTemp
 * reports anything a load wrote outside that subfolder.
 */
#include "data/Extension_Class.h"

#include "../fixtures/Scratch_Folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

using namespace quarrow;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string FileText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Argument types alternate 2 on even and 1 on odd slots across all 17 slots. With up to four
// arguments and result 1 or 2, such an entry comes back from reading unchanged, as the
// normalisation test shows.
CExtensionFunction Function(std::string name, std::string external, int32_t argCount,
                            int32_t resultType) {
    CExtensionFunction f;
    f.name = std::move(name);
    f.externalName = std::move(external);
    f.callType = 12;
    f.id = 3;
    f.argCount = argCount;
    for (int i = 0; i < 17; ++i) f.argTypes[size_t(i)] = i % 2 ? 1 : 2;
    f.resultType = resultType;
    return f;
}

CExtensionFile File(std::string name, int32_t kind, std::string_view content) {
    CExtensionFile f;
    f.fileName = std::move(name);
    f.kind = kind;
    // Action libraries carry no data because the data block stores nothing for them.
    if (kind != kExtensionActions) f.data = Bytes(content);
    return f;
}

// Already-normal data: reading must give it back unchanged.
CExtensionPackage SamplePackage() {
    CExtensionPackage p;
    p.name = "Sample";
    p.folderName = "SampleDir";
    p.seed = 123456;
    CExtensionFile dll = File("lib.dll", kExtensionLibrary,
                              std::string("\x7f"
                                          "ELF\0\x01",
                                          6));
    dll.initFunction = "lib_init";
    dll.finalFunction = "lib_end";
    dll.functions = {Function("lib_add", "Add", 2, 2), Function("lib_name", "lib_name", 4, 1)};
    dll.constants = {{"LIB_MAX", "42"}, {"LIB_NAME", "\"x\""}};
    CExtensionFile script = File("code.qs", kExtensionScript, "#define f\r\nreturn 1;\r\n");
    // An argument count of -1 with result 2 must survive reading untouched, as the round-trip
    // equality checks.
    script.functions = {Function("f", "f", -1, 2)};
    CExtensionFile actions = File("acts.lib", kExtensionActions, "");
    CExtensionFile other = File("readme.txt", kExtensionOther, "hello");
    p.files = {dll, script, actions, other};
    return p;
}

CStream Chunk(const std::vector<CExtensionPackage>& packages) {
    CStream s;
    WriteExtensionChunk(s, packages);
    s.Seek(0);
    return s;
}

struct Loaded {
    bool ok = false;
    std::vector<CExtensionPackage> packages;
    std::vector<std::string> messages;
};

// Takes the stream by value so callers can hand over a Chunk result. On success it also requires
// the reader to have used every byte.
Loaded Load(CStream s, const std::string& tempDir = "") {
    Loaded r;
    LoadContext ctx;
    ctx.tempDir = tempDir;
    ctx.showMessage = [&](const std::string& m) { r.messages.push_back(m); };
    r.ok = ReadExtensionChunk(s, ctx, r.packages);
    if (r.ok) {
        EXPECT_EQ(s.Remaining(), 0u);
    }
    return r;
}

class ExtensionFolderTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory(temp_); }
    // Every entry under the scratch folder that is not inside the temporary folder.
    std::vector<fs::path> OutsideTemp() const {
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(root_); it != fs::end(it); ++it) {
            // The temporary folder's subtree is where unpacking may write, so it is not entered.
            if (it->path() == temp_) {
                it.disable_recursion_pending();
                continue;
            }
            // The outside folder itself is expected to exist, but anything written inside it is
            // still reported.
            if (it->path() != root_ / "outside") found.push_back(it->path());
        }
        return found;
    }
    // Must stay declared before root_ and temp_, because members initialise in declaration order
    // and root_ is taken from this folder's path.
    test::ScratchFolder scratch_;
    fs::path root_ = scratch_.Path();
    fs::path temp_ = root_ / "temp";
};

TEST(Extension, ChunkRoundTripKeepsEveryField) {
    CExtensionPackage second;
    second.name = "Empty";
    // A package with no files and a negative seed checks that empty file lists and signed seeds
    // round trip.
    second.seed = -77;
    std::vector<CExtensionPackage> packages = {SamplePackage(), second};
    Loaded r = Load(Chunk(packages));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.packages, packages);
    EXPECT_TRUE(r.messages.empty());
    // Kind 2 keeps its text for splitting into scripts.
    EXPECT_EQ(r.packages[0].files[1].data, Bytes("#define f\r\nreturn 1;\r\n"));
}

TEST(Extension, DataBlockHoldsSeedThenOneCompressedBlockPerFileExceptActionLibraries) {
    CExtensionPackage p = SamplePackage();
    CStream s;
    p.Write(s);
    // The raw block is the last thing of the record; find it by writing the record without it.
    CStream head;
    head.WriteInteger(kExtensionVersion);
    head.WriteString(p.name);
    head.WriteString(p.folderName);
    head.WriteInteger(int32_t(p.files.size()));
    for (const CExtensionFile& f : p.files) f.Write(head);
    // Skipping exactly the head's length lands on the raw block, and reading it must then end the
    // record.
    s.Seek(head.Size());
    CStream block = s.ReadStream();
    EXPECT_EQ(s.Remaining(), 0u);
    // Unsubstitute works in place and leaves the position just past the four-byte seed, so the
    // seed is reread after Seek(0).
    Unsubstitute(block);
    EXPECT_EQ(block.Position(), 4u);
    block.Seek(0);
    EXPECT_EQ(block.ReadInteger(), 123456);
    for (const CExtensionFile& f : p.files)
        if (f.kind != kExtensionActions) {
            // Blocks follow the files in package order, one compressed stream each, with no block
            // for action libraries.
            EXPECT_EQ(block.ReadCompressedStream().Bytes(), f.data);
        }
    EXPECT_EQ(block.Remaining(), 0u);
}

TEST(Extension, SubstitutionOfATinyBlockByHand) {
    // Seed 995: remainder 245 + 6 = 251, quotient 3. Every exchange uses
    // j = (i * 251 + 3) mod 251 + 1 = 4, so 1021 (odd) exchanges leave 4 and 5 swapped.
    std::vector<uint8_t> plain = {0xE3, 0x03, 0x00, 0x00, 0x04, 0x04, 0x05, 0x06, 0x00, 0x05};
    std::vector<uint8_t> stored = {0xE3, 0x03, 0x00, 0x00, 0x04, 0x05, 0x04, 0x06, 0x00, 0x04};
    // The first four bytes hold the seed as a little-endian integer. The expected bytes also show
    // the byte right after the seed kept as it was, while later 4s and 5s trade places.
    CStream block(plain);
    Substitute(block);
    EXPECT_EQ(block.Bytes(), stored);
    Unsubstitute(block);
    EXPECT_EQ(block.Bytes(), plain);
    EXPECT_EQ(block.Position(), 4u);

    // Seed -6: remainder -6 + 6 = 0, quotient 0: j = 1 throughout, 1 and 2 swapped.
    CStream other(std::vector<uint8_t>{0xFA, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x02, 0x03});
    Substitute(other);
    EXPECT_EQ(other.Bytes(),
              (std::vector<uint8_t>{0xFA, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x01, 0x03}));
}

TEST(Extension, SubstitutionIsAPermutationFixingZeroAndUndoesItself) {
    std::mt19937 random(7);
    // The seeds include zero, both signs and the int32 limits, where the seed arithmetic reaches
    // its extremes.
    for (int32_t seed : {0, 1, -1, 995, 123456, -123456, INT32_MAX, INT32_MIN}) {
        std::array<uint8_t, 256> table = SubstitutionTable(seed);
        std::array<bool, 256> seen{};
        for (uint8_t v : table) seen[v] = true;
        // Seeing all 256 values makes the table a permutation, and 0 must map to itself so zero
        // bytes stay zero.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256) << seed;
        EXPECT_EQ(table[0], 0) << seed;

        std::vector<uint8_t> bytes(300);
        for (uint8_t& b : bytes) b = uint8_t(random());
        // Substitute and Unsubstitute take no seed argument, so the seed has to sit in the block's
        // first four bytes.
        std::memcpy(bytes.data(), &seed, 4);
        CStream block(bytes);
        Substitute(block);
        Unsubstitute(block);
        EXPECT_EQ(block.Bytes(), bytes) << seed;
    }
    std::array<uint8_t, 256> table = SubstitutionTable(123456);
    int moved = 0;
    for (int k = 0; k < 256; ++k) moved += table[size_t(k)] != k;
    // More than 100 of the 256 values moved rules out a table that is nearly the identity.
    EXPECT_GT(moved, 100);
}

TEST(Extension, ShortDataBlockIsCorrupt) {
    // Three bytes cannot hold the four-byte seed, so undoing must throw StreamError.
    CStream block(std::vector<uint8_t>{1, 2, 3});
    EXPECT_THROW(Unsubstitute(block), StreamError);
}

TEST(Extension, WrongVersionOfAnyRecordFailsThePackageWithTheMessage) {
    // One package "P" in folder "F" with one action-library file "f" holding one function "g"
    // (empty external name) and one constant. Offsets of each version integer:
    //   chunk 0, count 4, package 8, name 12 (5), folder 17 (5), file count 22, file 26,
    //   file name 30 (5), kind 35, init 39 (4), final 43 (4), function count 47,
    //   function 51, name 55 (5), external 60 (4), call 64, id 68, args 72, types 76 (68),
    //   result 144, constant count 148, constant 152.
    CExtensionPackage p;
    p.name = "P";
    p.folderName = "F";
    CExtensionFile f = File("f", kExtensionActions, "");
    f.functions = {Function("g", "", 1, 2)};
    f.constants = {{"c", "1"}};
    p.files = {f};
    // These are the package, file, function and constant version offsets from the table above.
    // Each record is stored at version 700, and both neighbours, 699 and 701, must be refused.
    for (size_t offset : {size_t(8), size_t(26), size_t(51), size_t(152)}) {
        for (int32_t version : {699, 701}) {
            CStream s = Chunk({p});
            int32_t stored;
            std::memcpy(&stored, s.Bytes().data() + offset, 4);
            // Guards the offsets: if the layout shifts, the test stops before it patches a byte
            // that is not a version.
            ASSERT_EQ(stored, 700) << offset;
            std::memcpy(s.Bytes().data() + offset, &version, 4);
            Loaded r = Load(std::move(s));
            EXPECT_FALSE(r.ok) << offset << " " << version;
            // Whichever nested record fails, the package reader reports the same single message.
            EXPECT_EQ(r.messages, std::vector<std::string>{"Error in loading extension packages."})
                << offset << " " << version;
        }
    }
    // The unpatched chunk reads.
    EXPECT_TRUE(Load(Chunk({p})).ok);
}

// A bad version on the chunk itself fails before any package is read, so no message is shown.
TEST(Extension, WrongChunkVersionFailsWithoutThePackageMessage) {
    CStream s;
    s.WriteInteger(701);
    s.WriteInteger(0);
    s.Seek(0);
    Loaded r = Load(std::move(s));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.messages.empty());
}

TEST(Extension, FunctionsAreNormalisedAfterReading) {
    struct Case {
        CExtensionFunction stored;
        CExtensionFunction expected;
    };
    auto allReal = [](CExtensionFunction f) {
        f.argTypes.fill(2);
        return f;
    };
    CExtensionFunction five = Function("five", "Five", 5, 2);
    five.argTypes = {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The cases show the rules. Five arguments turn all 17 argument types into 2, while four keep
    // theirs. Result types 0 and 3 become 2, while 1 stays. Names and external names lose
    // surrounding spaces, tabs and line ends, and an empty external name takes the trimmed name.
    const Case cases[] = {
        {five, allReal(five)},
        {Function("four", "Four", 4, 2), Function("four", "Four", 4, 2)},
        {Function("r0", "r0", 1, 0), Function("r0", "r0", 1, 2)},
        {Function("r3", "r3", 1, 3), Function("r3", "r3", 1, 2)},
        {Function("r1", "r1", 1, 1), Function("r1", "r1", 1, 1)},
        {Function("  spaced\t", "", 0, 2), Function("spaced", "spaced", 0, 2)},
        {Function("n", " \tExt \r\n", 0, 2), Function("n", "Ext", 0, 2)},
    };
    CExtensionPackage p;
    CExtensionFile f = File("lib.dll", kExtensionLibrary, "x");
    for (const Case& c : cases) f.functions.push_back(c.stored);
    p.files = {f};
    Loaded r = Load(Chunk({p}));
    ASSERT_TRUE(r.ok);
    const std::vector<CExtensionFunction>& got = r.packages[0].files[0].functions;
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].expected) << i;
}

TEST(Extension, StoredCountsBeyondTheDataThrowInsteadOfAllocating) {
    CStream s;
    s.WriteInteger(700);
    // This claims 0x7FFFFFFF packages with only one integer behind the count. The reader must
    // throw StreamError instead of allocating for that count.
    s.WriteInteger(0x7FFFFFFF);
    s.WriteInteger(700);
    s.Seek(0);
    std::vector<CExtensionPackage> out;
    EXPECT_THROW(ReadExtensionChunk(s, LoadContext{}, out), StreamError);

    CStream p;
    p.WriteInteger(700);
    p.WriteString("P");
    p.WriteString("F");
    // The package reader checks its file count against the remaining data in the same way.
    p.WriteInteger(50000000); // files
    p.Seek(0);
    CExtensionPackage package;
    EXPECT_THROW(package.Read(p), StreamError);
}

TEST_F(ExtensionFolderTest, LibrariesAndOtherFilesAreWrittenIntoThePackageFolder) {
    Loaded r = Load(Chunk({SamplePackage()}), temp_.string());
    ASSERT_TRUE(r.ok);
    fs::path folder = temp_ / "SampleDir";
    EXPECT_EQ(FileText(folder / "lib.dll"), std::string("\x7f"
                                                        "ELF\0\x01",
                                                        6));
    EXPECT_EQ(FileText(folder / "readme.txt"), "hello");
    // Scripts and action libraries are not written to disk, while libraries and other files land
    // under temp/folderName/fileName.
    EXPECT_FALSE(fs::exists(folder / "code.qs"));
    EXPECT_FALSE(fs::exists(folder / "acts.lib"));
    EXPECT_TRUE(OutsideTemp().empty());
}

TEST_F(ExtensionFolderTest, NamesLeavingTheTemporaryFolderAreRefused) {
    fs::create_directory(root_ / "outside");
    // This directory symlink inside temp leads to outside. A path through it stays under temp by
    // name but would write outside, so it must be refused too.
    fs::create_directory_symlink(root_ / "outside", temp_ / "linked");
    struct Case {
        std::string folder, file;
    };
    // The cases cover parent steps in folder or file names, backslash-separated steps, absolute
    // paths, a drive-letter path, an empty file name and routes through the symlink.
    const Case cases[] = {
        {"../escape", "lib.dll"},
        {"ok", "../../escape.dll"},
        {"ok", "sub/../../../escape.dll"},
        {"ok\\..\\..", "escape.dll"},
        {(root_ / "abs").string(), "lib.dll"},
        {"ok", (root_ / "abs.dll").string()},
        {"ok", "C:\\escape.dll"},
        {"ok", ""},
        {"linked", "lib.dll"},
        {"", "linked/lib.dll"},
    };
    for (const Case& c : cases) {
        CExtensionPackage p;
        p.name = "Bad";
        p.folderName = c.folder;
        p.files = {File(c.file, kExtensionLibrary, "payload")};
        Loaded r = Load(Chunk({p}), temp_.string());
        EXPECT_FALSE(r.ok) << c.folder << " | " << c.file;
        EXPECT_EQ(r.messages, std::vector<std::string>{"Error in loading extension packages."});
        // After each refused case, nothing may appear outside temp, and the symlink's target must
        // still be empty.
        EXPECT_EQ(OutsideTemp(), std::vector<fs::path>{}) << c.folder << " | " << c.file;
        EXPECT_TRUE(fs::is_empty(root_ / "outside")) << c.folder << " | " << c.file;
    }
    // The same names are fine when nothing is unpacked for them.
    CExtensionPackage actionsOnly;
    actionsOnly.folderName = "../escape";
    actionsOnly.files = {File("../x", kExtensionActions, "")};
    // Nothing is unpacked for an action library, so the load succeeds even with these names.
    EXPECT_TRUE(Load(Chunk({actionsOnly}), temp_.string()).ok);
}

} // namespace
