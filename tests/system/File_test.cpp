// The file functions of the scripts: binary and text files, the single file, file names,
// files and folders, searches, included files, and what secure mode refuses.
#include "System_Fixture.h"

#include "data/DataNew_Class.h"

namespace fs = std::filesystem;

namespace quarrow::test {
namespace {

using FileFunctions = SystemTest;

// Forward slashes are not separators here, so "a/b.txt" comes back whole from filename_name, while
// a drive colon does split, as "C:b.txt" shows. A drive root keeps its backslash in filename_dir,
// but a lone leading backslash leaves an empty folder. filename_drive returns the whole
// \\server\share prefix of a network name. A dot inside a folder name is never taken as an
// extension. Only the last extension counts (".gz"), and a bare trailing dot is its own extension.
TEST_F(FileFunctions, FileNamesTable) {
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {R"(filename_name("C:\a\b.txt"))", "b.txt"},
        {R"(filename_name("a/b.txt"))", "a/b.txt"},
        {R"(filename_name("C:b.txt"))", "b.txt"},
        {R"(filename_path("C:\a\b.txt"))", "C:\\a\\"},
        {R"(filename_path("b.txt"))", ""},
        {R"(filename_dir("C:\a\b.txt"))", "C:\\a"},
        {R"(filename_dir("C:\"))", "C:\\"},
        {R"(filename_dir("C:\a\\b"))", "C:\\a\\\\"},
        {R"(filename_dir("\x"))", ""},
        {R"(filename_drive("c:\x"))", "c:"},
        {R"(filename_drive("\\server\share\dir\f"))", "\\\\server\\share"},
        {R"(filename_drive("\\server\share"))", "\\\\server\\share"},
        {R"(filename_drive("dir\f"))", ""},
        {R"(filename_ext("C:\a.b\c"))", ""},
        {R"(filename_ext("C:\a\c.tar.gz"))", ".gz"},
        {R"(filename_ext("c."))", "."},
        {R"(filename_change_ext("C:\a\c.txt", ".ini"))", "C:\\a\\c.ini"},
        {R"(filename_change_ext("C:\a.b\c", ".ini"))", "C:\\a.b\\c.ini"},
        {R"(filename_change_ext("c.txt", ""))", "c"},
    };
    // Streaming the call into the expectation names the failing row, since the loop itself gives
    // no other clue.
    for (const Case& c : cases) EXPECT_EQ(Str(c.call), c.expected) << c.call;
}

// Each real is written with a leading space. Whole values have no decimals and fractions get six.
// writeln ends a line with CR LF, and write_string adds no space. The value 1.0000009 is written
// as a plain 1.
TEST_F(FileFunctions, TextNumbersWrittenAndReadBack) {
    Run(self, R"(f = file_text_open_write("n.txt");
        file_text_write_real(f, 3); file_text_write_real(f, 2.5); file_text_writeln(f);
        file_text_write_real(f, -2.5); file_text_write_real(f, 0.25);
        file_text_write_real(f, 1.0000009); file_text_writeln(f);
        file_text_write_string(f, "12abc"); file_text_close(f);)");
    EXPECT_EQ(Bytes("n.txt"), " 3 2.500000\r\n -2.500000 0.250000 1\r\n12abc");
    // The input mixes a comma decimal, a CR LF ending, trailing letters, a doubled minus, two
    // dots, a tab and a last line with no ending, so each step below meets one of these cases.
    Put("r.txt", "  3.25\n-7,5\r\n12abc\n--4\n1.2.5\n\t 9 8\nx");
    // The handle is kept in a global so that every step below, run as a separate expression, reads
    // on from the same position.
    Run(self, "global.f = file_text_open_read(\"r.txt\");");
    struct Step {
        const char* code;
        double value;
    };
    // Each step adds readln to the read, which works only because readln counts as 0 in the sum.
    // The sum then moves the file to the next line before reading. Leading spaces and the tab are
    // skipped, "-7,5" reads as -7.5, and the two minus signs of "--4" still give 4.
    const Step steps[] = {
        {"file_text_read_real(global.f)", 3.25},
        {"file_text_eoln(global.f)", 1},
        {"file_text_readln(global.f) + file_text_read_real(global.f)", -7.5},
        {"file_text_readln(global.f) + file_text_read_real(global.f)", 12},
        {"file_text_eoln(global.f)", 0},
        {"string_length(file_text_read_string(global.f))", 2}, // "bc": the stop took the "a"
        {"file_text_readln(global.f) + file_text_read_real(global.f)", 4},
        // A second separator shifts the decimals once more.
        {"file_text_readln(global.f) + file_text_read_real(global.f)", 1.205},
        {"file_text_readln(global.f) + file_text_read_real(global.f)", 9},
        {"file_text_readln(global.f) + file_text_eof(global.f)", 0},
        {"file_text_readln(global.f) + file_text_eof(global.f)", 1},
    };
    // The last two steps show that eof stays 0 while the unterminated line "x" is still ahead, and
    // becomes 1 only after readln passes it.
    for (const Step& s : steps) EXPECT_DOUBLE_EQ(Real(s.code), s.value) << s.code;
    EXPECT_EQ(TakeError(), "");
}

// The CR on its own after "a" is kept inside the string, while the CR before LF is dropped. The
// last line "d" has no line end, so eof is already 1 right after reading it and stays 1 after one
// more readln, which gives the final "11".
TEST_F(FileFunctions, LinesEndAtLineFeedsAndALoneReturnIsText) {
    Put("l.txt", "a\rb\r\nc\nd");
    Run(self, R"(f = file_text_open_read("l.txt");
        global.t = file_text_read_string(f) + "|"; file_text_readln(f);
        global.t += file_text_read_string(f) + "|"; file_text_readln(f);
        global.t += file_text_read_string(f) + "|" + string(file_text_eof(f));
        file_text_readln(f); global.t += string(file_text_eof(f)); file_text_close(f);)");
    EXPECT_EQ(Str("global.t"), "a\rb|c|d|11");
}

// Binary handles run from 1 to 32. The 33rd open returns -1 and sets the message. After slot 5 is
// closed, the next open gets 5 back rather than a new number.
TEST_F(FileFunctions, SlotLimitsAndReuse) {
    Run(self, "for (i = 0; i < 32; i += 1) global.h[i] = file_bin_open(\"b\" + string(i), 1);");
    EXPECT_EQ(Real("global.h[0]"), 1);
    EXPECT_EQ(Real("global.h[31]"), 32);
    EXPECT_EQ(Real("file_bin_open(\"more\", 1)"), -1);
    EXPECT_EQ(TakeError(), "Cannot open another file (maximum exceeded).");
    Run(self, "file_bin_close(5);");
    EXPECT_EQ(Real("file_bin_open(\"again\", 1)"), 5);
    // Text files have their own 32 slots.
    Run(self, "for (i = 0; i < 32; i += 1) global.t[i] = file_text_open_write(\"t\" + string(i));");
    EXPECT_EQ(Real("global.t[31]"), 32);
    EXPECT_EQ(Real("file_text_open_append(\"more\")"), -1);
    EXPECT_EQ(TakeError(), "Cannot open another file (maximum exceeded).");
}

// Mode 0 creates the missing file, empty. Mode 2 then writes from position 0 without emptying it.
// Worked through: 300 wraps to 44 (0x2C), -1 becomes 255 (0xFF), and 65.6 rounds to 66 (0x42).
// Seeking to 1 and reading gives 255 and moves the position to 2.
TEST_F(FileFunctions, BinaryFiles) {
    EXPECT_EQ(Real("file_bin_open(\"new.bin\", 0)"), 1);
    EXPECT_TRUE(fs::exists("new.bin"));
    EXPECT_EQ(Real("file_bin_size(1)"), 0);
    Run(self, "file_bin_close(1); f = file_bin_open(\"new.bin\", 2); file_bin_write_byte(f, 300);"
              "file_bin_write_byte(f, -1); file_bin_write_byte(f, 65.6); file_bin_seek(f, 1);"
              "global.b = file_bin_read_byte(f); global.p = file_bin_position(f);"
              "global.s = file_bin_size(f); file_bin_close(f);");
    EXPECT_EQ(Bytes("new.bin"), std::string("\x2C\xFF\x42", 3));
    EXPECT_EQ(Real("global.b"), 255);
    EXPECT_EQ(Real("global.p"), 2);
    EXPECT_EQ(Real("global.s"), 3);
    // Read-only: writing fails; rewriting empties a writable one.
    Run(self, "f = file_bin_open(\"new.bin\", 0); file_bin_write_byte(f, 1);");
    EXPECT_EQ(TakeError(), "Error writing byte.");
    Run(self, "file_bin_close(1); f = file_bin_open(\"new.bin\", 1); file_bin_rewrite(f);"
              "file_bin_write_byte(f, 7); file_bin_close(f);");
    EXPECT_EQ(Bytes("new.bin"), "\x07");
    // The file now holds a single byte, so the second read runs past the end.
    Run(self, "f = file_bin_open(\"new.bin\", 0); file_bin_read_byte(f); file_bin_read_byte(f);");
    EXPECT_EQ(TakeError(), "Error reading byte.");
}

// The messages differ from family to family by a word ("File not opened" against "File is not
// opened"), and each is compared exactly. Handle 0 is never a slot, and 40 is past the 32. Closing
// text slot 3, which is in range but unused, gives no message at all.
TEST_F(FileFunctions, MessagesOfHandlesThatAreNotOpen) {
    Put("r.txt", "x");
    Run(self, "global.r = file_text_open_read(\"r.txt\");");
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"file_bin_close(3)", "Trying to close unopened file."},
        {"file_bin_rewrite(40)", "Trying to rewrite unopened file."},
        {"file_bin_size(0)", "File is not opened."},
        {"file_bin_seek(2, 0)", "File is not opened."},
        {"file_text_close(0)", "Trying to close unexisting text file."},
        {"file_text_close(40)", "Trying to close unexisting text file."},
        {"file_text_close(3)", ""},
        {"file_text_write_string(global.r, \"x\")", "File not opened for writing."},
        {"file_text_read_string(7)", "File is not opened for reading."},
        {"file_text_eof(0)", "File is not opened for reading."},
        {"file_read_string()", "File not opened for reading."},
        {"file_read_real()", "File not opened for reading."},
        {"file_eof()", "File is not opened for reading."},
        {"file_write_string(\"x\")", "File not opened for writing."},
        {"file_text_open_read(\"missing.txt\")", ""},
    };
    // Each case runs as its own statement and has its message taken before the next case, so one
    // message never carries over into the next row.
    for (const Case& c : cases) {
        Run(self, std::string(c.code) + ";");
        EXPECT_EQ(TakeError(), c.message) << c.code;
    }
    // A missing file for reading gives -1, and the case above shows that this comes with no
    // message.
    EXPECT_EQ(Real("file_text_open_read(\"missing.txt\")"), -1);
}

// file_open_append on the file that is already open continues it. file_write_real puts the same
// leading space and six decimals on 4.5 as the text functions do. eof is 1 after reading "two"
// because that last line has no ending.
TEST_F(FileFunctions, TheSingleFile) {
    Run(self, R"(file_open_write("s.txt"); file_write_string("one"); file_writeln();
        file_write_real(4.5); file_open_append("s.txt"); file_writeln(); file_write_string("two");
        file_close(); file_open_read("s.txt"); global.a = file_read_string(); file_readln();
        global.b = file_read_real(); file_readln(); global.c = file_read_string();
        global.e = file_eof(); file_open_read("missing"); global.m = file_eof();)");
    EXPECT_EQ(Bytes("s.txt"), "one\r\n 4.500000\r\ntwo");
    EXPECT_EQ(Str("global.a"), "one");
    EXPECT_EQ(Real("global.b"), 4.5);
    EXPECT_EQ(Str("global.c"), "two");
    EXPECT_EQ(Real("global.e"), 1);
    // Opening a missing file closed the one before and left slot 0 closed.
    EXPECT_EQ(TakeError(), "File is not opened for reading.");
}

// The copy finds "a.txt" from "A.TXT", and directory_create makes all three levels in one call.
TEST_F(FileFunctions, FilesAndFolders) {
    Put("a.txt", "data");
    Run(self, R"(file_copy("A.TXT", "b.txt"); file_rename("b.txt", "c.txt");
        directory_create("d1\d2\d3"); file_copy("a.txt", "d1\d2\x.txt"); file_delete("a.txt");)");
    EXPECT_FALSE(fs::exists("a.txt"));
    EXPECT_FALSE(fs::exists("b.txt"));
    EXPECT_EQ(Bytes("c.txt"), "data");
    EXPECT_EQ(Bytes("d1/d2/x.txt"), "data");
    struct Case {
        const char* call;
        double expected;
    };
    // file_exists is 0 for a folder. Lookups ignore letter case, and the doubled backslash in
    // "D1\\d2" collapses to one. Attribute 16 matches folders and 32 matches the plain file. A
    // missing name gives -1. Drive C does not exist here, so both its file and its size fail. An
    // empty drive name still reports free space, and drive Z's size is never below its free space.
    const Case cases[] = {
        {"file_exists(\"c.txt\")", 1},
        {"file_exists(\"C.TXT\")", 1},
        {"file_exists(\"d1\")", 0},
        {"directory_exists(\"D1\\\\d2\")", 1},
        {"directory_exists(\"c.txt\")", 0},
        {"file_attributes(\"missing\", 0)", -1},
        {"file_attributes(\"d1\", 16)", 1},
        {"file_attributes(\"c.txt\", 16)", 0},
        {"file_attributes(\"c.txt\", 32)", 1},
        {"file_exists(\"C:\\\\c.txt\")", 0},
        {"disk_size(\"C\")", -1},
        {"disk_free(\"\") > 0", 1},
        {"disk_size(\"z:\") >= disk_free(\"Z\")", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.call), c.expected) << c.call;
    EXPECT_EQ(TakeError(), "");
}

TEST_F(FileFunctions, SearchesWithMasksAndAttributes) {
    fs::create_directories("sub/inner");
    for (const char* f : {"b.txt", "A.TXT", "c.dat", ".hidden.txt", "sub/s1.txt"}) Put(f, "x");
    // The lambda collects the first result and then calls file_find_next until it returns an empty
    // name. If the first result is already empty the loop never runs.
    auto all = [this](const std::string& first) {
        std::string out = Str(first);
        for (std::string n = out; !n.empty();) {
            n = Str("file_find_next()");
            if (!n.empty()) out += "," + n;
        }
        return out;
    };
    // Results come in byte order, so upper-case "A.TXT" comes before "b.txt". The mask ignores
    // case. Attribute 0 leaves out the dot-named file and the folder, 2 adds the dot-named file,
    // and 16 adds folders together with "." and "..". "?.*" matches only one-letter names before
    // the dot.
    EXPECT_EQ(all("file_find_first(\"*.txt\", 0)"), "A.TXT,b.txt");
    EXPECT_EQ(all("file_find_first(\"*.TXT\", 2)"), ".hidden.txt,A.TXT,b.txt");
    EXPECT_EQ(all("file_find_first(\"?.*\", 0)"), "A.TXT,b.txt,c.dat");
    EXPECT_EQ(all("file_find_first(\"*\", 16)"), ".,..,A.TXT,b.txt,c.dat,sub");
    EXPECT_EQ(all("file_find_first(\"SUB\\\\*\", 16)"), ".,..,inner,s1.txt");
    EXPECT_EQ(all("file_find_first(\"none*\", 0)"), "");
    // After file_find_close the search is gone, so next returns empty instead of "b.txt".
    Run(self, "file_find_first(\"*.txt\", 0); file_find_close();");
    EXPECT_EQ(Str("file_find_next()"), "");
}

// Secure mode lets a game write only bare names; reading stays free.
TEST_F(FileFunctions, SecureModeRefusals) {
    // "d/r.txt" is there to read through a folder name, which is allowed, and "here.txt" is a bare
    // name that exists to be renamed.
    fs::create_directory("d");
    Put("d/r.txt", "read me");
    Put("here.txt", "x");
    world->secureMode = true;
    struct Case {
        const char* code;
        const char* message;
    };
    // Any path with a folder part is refused for writing, creating, deleting, renaming or copying,
    // and the message quotes the path exactly as the script wrote it. The capital S in "Secure" in
    // some messages is part of the expected text. Exporting to a location is refused whatever the
    // path is.
    const Case cases[] = {
        {R"(file_bin_open("d\w.bin", 1))", "In secure mode you cannot write file d\\w.bin"},
        // A missing file would be created: a write all the same.
        {R"(file_bin_open("d\new.bin", 0))", "In secure mode you cannot write file d\\new.bin"},
        {R"(file_bin_open("d\r.txt", 0))", ""},
        {R"(file_text_open_write("d/w.txt"))", "In secure mode you cannot write file d/w.txt"},
        {R"(file_text_open_append("d\w.txt"))",
         "In secure mode you cannot append to file d\\w.txt"},
        {R"(file_open_write("d\w.txt"))", "In secure mode you cannot write file d\\w.txt"},
        {R"(file_open_append("d\w.txt"))", "In secure mode you cannot append to file d\\w.txt"},
        {R"(file_delete("d\r.txt"))", "In Secure mode you cannot delete file d\\r.txt"},
        {R"(file_rename("here.txt", "d\x.txt"))",
         "In Secure mode you cannot rename file here.txt into d\\x.txt"},
        {R"(file_copy("d\r.txt", "copy.txt"))",
         "In Secure mode you cannot copy file d\\r.txt to copy.txt"},
        {R"(directory_create("d\e"))", "In Secure mode you cannot create directory d\\e"},
        {R"(export_include_file_location("inc.txt", "x.txt"))",
         "In secure mode you cannot export a file to a location."},
        {R"(file_text_open_read("d\r.txt"))", ""},
        {R"(file_text_open_write("bare.txt"))", ""},
        {R"(file_open_read("d\r.txt"))", ""},
    };
    for (const Case& c : cases) {
        Run(self, std::string(c.code) + ";");
        EXPECT_EQ(TakeError(), c.message) << c.code;
    }
    // The refused calls left the disk as it was. The allowed bare-name write did create its file.
    EXPECT_FALSE(fs::exists("d/new.bin"));
    EXPECT_FALSE(fs::exists("d/e"));
    EXPECT_TRUE(fs::exists("d/r.txt"));
    EXPECT_TRUE(fs::exists("bare.txt"));
    // The refused open returns -1. The next line takes its message so that it does not stay
    // pending.
    EXPECT_EQ(Real("file_text_open_write(\"d\\\\w.txt\")"), -1);
    TakeError();
}

TEST_F(FileFunctions, IncludedFilesExportedAndDiscarded) {
    // A stored file named "inc.txt" with two bytes, marked for export to the game folder.
    // freeAfterExport is false, so its data stays after an export and the later exports in this
    // test still have bytes to write.
    CDataFile f;
    f.fileName = "inc.txt";
    f.stored = f.dataPresent = true;
    f.data = {'h', 'i'};
    f.exportMode = kExportGameFolder;
    f.freeAfterExport = false;
    game.includedFiles.push_back(f);
    // The first two exports succeed, and "out\..\copy.txt" resolves to copy.txt even though "out"
    // does not exist. Only the upper-case "INC.TXT" fails, because stored names are matched with
    // their letter case.
    Run(self,
        R"(export_include_file("inc.txt"); export_include_file_location("inc.txt", "out\..\copy.txt");
        export_include_file("INC.TXT");)");
    EXPECT_EQ(TakeError(), "Trying to export non-existing file.");
    EXPECT_EQ(Bytes("inc.txt"), "hi");
    EXPECT_EQ(Bytes("copy.txt"), "hi");
    // Not overwritten without the flag; gone after discarding.
    Put("copy.txt", "mine");
    Run(self,
        R"(export_include_file_location("inc.txt", "copy.txt"); discard_include_file("inc.txt");
        export_include_file_location("inc.txt", "other.txt"); discard_include_file("nope");)");
    EXPECT_EQ(TakeError(), "Trying to discard non-existing file.");
    EXPECT_EQ(Bytes("copy.txt"), "mine");
    EXPECT_FALSE(fs::exists("other.txt"));
}

} // namespace
} // namespace quarrow::test
