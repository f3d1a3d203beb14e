// INI files byte for byte, the registry functions over the settings store (two runners
// writing at once included), secure mode from the store, programs and the command line.
#include "System_Fixture.h"

#include "platform/Platform_Process.h"
#include "platform/Platform_Registry.h"
#include "system/File_Text.h"
#include "system/Function_File.h"
#include "system/Ini_File.h"

#include <cstring>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace quarrow::test {
namespace {

using platform::CRegistryStore;
using platform::ERegistryKind;
using platform::RRegistryValue;

// Every edit leaves all other bytes alone: comments, blank lines, spacing, and the mix of CR LF
// and bare LF endings. A replaced value rewrites its line as key=value with the key spelled as in
// the file. A new key goes after the section's last non-blank line. A section that ends the text
// without a line end first gets CR LF. A deleted section takes every line up to the next header
// with it.
TEST(IniText, ChangesTouchOnlyTheirLines) {
    const std::string start = "; top comment\r\n[Game]\r\n  Level = 3 \r\nname=\"Ann\"\r\n\r\n"
                              "[Other]\nkey=1\n; trailing";
    struct Case {
        const char* what;
        std::function<void(CIniText&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing", [](CIniText&) {}, start},
        {"replace keeps the key's spelling", [](CIniText& i) { i.Write("game", "LEVEL", "4"); },
         "; top comment\r\n[Game]\r\nLevel=4\r\nname=\"Ann\"\r\n\r\n[Other]\nkey=1\n; trailing"},
        {"new key after the section's last line",
         [](CIniText& i) { i.Write("Game", "lives", "2"); },
         "; top comment\r\n[Game]\r\n  Level = 3 \r\nname=\"Ann\"\r\nlives=2\r\n\r\n"
         "[Other]\nkey=1\n; trailing"},
        {"new key where the last line had no end", [](CIniText& i) { i.Write("other", "k2", "v"); },
         "; top comment\r\n[Game]\r\n  Level = 3 \r\nname=\"Ann\"\r\n\r\n[Other]\nkey=1\n"
         "; trailing\r\nk2=v\r\n"},
        {"new section at the end", [](CIniText& i) { i.Write("New", "a", "b"); },
         start + "\r\n\r\n[New]\r\na=b\r\n"},
        {"delete a key", [](CIniText& i) { i.DeleteKey("GAME", "name"); },
         "; top comment\r\n[Game]\r\n  Level = 3 \r\n\r\n[Other]\nkey=1\n; trailing"},
        {"delete a section", [](CIniText& i) { i.DeleteSection("game"); },
         "; top comment\r\n[Other]\nkey=1\n; trailing"},
        {"deleting what is missing",
         [](CIniText& i) {
             i.DeleteKey("Game", "none");
             i.DeleteSection("none");
         },
         start},
    };
    for (const Case& c : cases) {
        // Each case starts from its own copy of the text, so no edit leaks into the next case.
        CIniText ini(start);
        c.change(ini);
        EXPECT_EQ(ini.Text(), c.expected) << c.what;
    }
    CIniText ini(start);
    // Section and key names ignore case, spaces around the value are trimmed, a comment line is
    // never read as a key, and a section holding only its header counts as having no keys.
    EXPECT_EQ(ini.Read("game", "level"), "3");
    EXPECT_EQ(ini.Read("Game", "name"), "Ann"); // quotes removed
    EXPECT_EQ(ini.Read("Other", "; trailing"), std::nullopt);
    EXPECT_EQ(ini.Read("None", "key"), std::nullopt);
    EXPECT_EQ(CIniText("").Text(), "");
    EXPECT_EQ(CIniText("[Empty]\r\n").SectionHasKeys("empty"), false);
    CIniText empty;
    empty.Write("S", "k", "v");
    EXPECT_EQ(empty.Text(), "[S]\r\nk=v\r\n");
}

// A comma works as the decimal point and an exponent is read. A leading space or a plus sign gives
// 0. Reading stops at the second dot ("1.2.3" gives 1.2), unlike the text-file reader, which went
// on to 1.205. Trailing letters are ignored.
TEST(IniNumbers, ReadAndWritten) {
    struct Read {
        const char* text;
        double value;
    };
    const Read reads[] = {{"3,5", 3.5},     {"1e2", 100},   {"1.5E3", 1500}, {" 7", 0},
                          {"-2.25", -2.25}, {"2e-2", 0.02}, {"+3", 0},       {"1.2.3", 1.2},
                          {"12abc", 12},    {"", 0}};
    for (const Read& r : reads) EXPECT_DOUBLE_EQ(IniRealValue(r.text), r.value) << r.text;
    struct Written {
        double x;
        const char* text;
    };
    // Written reals use the fewest digits that read back to the same value, a capital E with no
    // plus sign, and no exponent for whole numbers up to 15 digits. The loop checks both the text
    // and the round trip.
    const Written written[] = {{0, "0"},
                               {1.5, "1.5"},
                               {-3, "-3"},
                               {0.1, "0.1"},
                               {1.5e20, "1.5E20"},
                               {1e-7, "1E-7"},
                               {123456789012345, "123456789012345"}};
    for (const Written& w : written) {
        EXPECT_EQ(IniRealText(w.x), w.text) << w.x;
        EXPECT_DOUBLE_EQ(IniRealValue(IniRealText(w.x)), w.x) << w.x;
    }
}

using Settings = SystemTest;

// The file name and the section and key names are all matched without regard to case.
// ini_read_real takes "3,5" as 3.5, and string() shows it with two decimals. [Empty] has a header
// but no keys, so ini_section_exists reports 0 for it.
TEST_F(Settings, IniFunctions) {
    Put("game.ini", "[Player]\r\nname = Bob\r\nscore=3,5\r\n[Empty]\r\n");
    Run(self, "ini_open(\"GAME.INI\");");
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"ini_read_string(\"player\", \"NAME\", \"none\")", "Bob"},
        {"ini_read_string(\"player\", \"missing\", \"none\")", "none"},
        {"string(ini_read_real(\"Player\", \"score\", 0))", "3.50"},
        {"string(ini_read_real(\"Player\", \"missing\", 2.5))", "2.50"},
        {"string(ini_key_exists(\"Player\", \"score\"))", "1"},
        {"string(ini_section_exists(\"Empty\"))", "0"},
        {"string(ini_section_exists(\"Player\"))", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.call), c.expected) << c.call;
    // ini_write_real writes 10 as "10". The key and section deletes then run against the same open
    // file.
    Run(self, R"(ini_write_real("Player", "score", 10); ini_write_string("New", "k", "v");
        ini_key_delete("player", "name"); ini_section_delete("Empty");)");
    // The blank line before [New] went with [Empty], whose lines run up to the next header.
    EXPECT_EQ(Bytes("game.ini"), "[Player]\r\nscore=10\r\n[New]\r\nk=v\r\n");
    // A folder part is refused and leaves the open file open.
    Run(self, "ini_open(\"sub\\\\x.ini\");");
    EXPECT_EQ(TakeError(), "INI files must be located in the same directory as the program");
    // The earlier file is still open and answers reads.
    EXPECT_EQ(Str("ini_read_string(\"New\", \"k\", \"\")"), "v");
    Run(self, "ini_close(); ini_read_string(\"a\", \"b\", \"c\");");
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    Run(self, "ini_write_real(\"a\", \"b\", 1);");
    EXPECT_EQ(TakeError(), "Trying to write to undefined INI file");
    Run(self, "ini_section_delete(\"a\");");
    EXPECT_EQ(TakeError(), "Trying to change undefined INI file");
    // Nothing but the file itself is left in the folder: the write went through a rename.
    std::vector<std::string> names;
    // The entry named "store" is skipped. Anything else besides game.ini would be a file left over
    // from writing.
    for (const auto& e : fs::directory_iterator(Folder()))
        if (e.path().filename() != "store") names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"game.ini"});
}

TEST_F(Settings, RegistryValuesOfBothKinds) {
    // The game id chooses the key the plain registry functions use, Software\Quarrow\4321.
    game.gameId = 4321;
    // The last path is written with a leading, a doubled and a trailing backslash, yet the reads
    // below find it as "Software\Other".
    Run(self, R"(registry_write_string("name", "Ann"); registry_write_real("best", 12.75);
        registry_set_root(1); registry_write_string_ext("Software\Other", "v", "machine");
        registry_set_root(7); registry_write_real_ext("\Software\\Other\", "v", 2);)");
    struct Case {
        const char* call;
        const char* expected;
    };
    // Value names ignore case. Reading a string value as a real gives 0, and reading a real as a
    // string gives "". The _ext read of Software\Quarrow\4321 finds the value the plain write
    // stored.
    const Case cases[] = {
        {"registry_read_string(\"name\")", "Ann"},
        {"registry_read_string(\"NAME\")", "Ann"},
        {"string(registry_read_real(\"best\"))", "12.75"},
        {"string(registry_read_real(\"name\"))", "0"},
        {"registry_read_string(\"best\")", ""},
        {"string(registry_exists(\"best\"))", "1"},
        {"string(registry_exists(\"missing\"))", "0"},
        {"registry_read_string_ext(\"Software\\Quarrow\\4321\", \"name\")", "Ann"},
        {"string(registry_read_real_ext(\"Software\\Other\", \"v\"))", "2"},
        {"registry_read_string_ext(\"Software\\Other\", \"v\")", ""},
        {"string(registry_exists_ext(\"Software\\None\", \"v\"))", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.call), c.expected) << c.call;
    // Root 1 holds its own "v" under the same path, so switching root changes what the same read
    // returns.
    Run(self, "registry_set_root(1);");
    EXPECT_EQ(Str("registry_read_string_ext(\"Software\\Other\", \"v\")"), "machine");
    // The reals are the 8 bytes of the double.
    std::string error;
    auto store = CRegistryStore::Open(CRegistryStore::DefaultPath(), error);
    ASSERT_TRUE(store) << error;
    // Root 0 is where the store keeps the plain functions' values.
    const auto best = store->Read(0, "Software\\Quarrow\\4321", "best");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->kind, ERegistryKind::Binary);
    double x = 0;
    ASSERT_EQ(best->data.size(), 8u);
    std::memcpy(&x, best->data.data(), 8);
    EXPECT_EQ(x, 12.75);
    EXPECT_EQ(TakeError(), "");
}

// Only the _ext writers can name another key. The plain write with "..\" in its name is allowed
// because that name never leaves the game's key.
TEST_F(Settings, SecureModeRefusesOnlyWritesOutsideTheGameKey) {
    world->secureMode = true;
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {R"(registry_write_string_ext("Software\X", "a", "b"))",
         "In Secure mode you cannot write registry entries in Software\\X"},
        {R"(registry_write_real_ext("Software\X", "a", 1))",
         "In Secure mode you cannot write registry entries in Software\\X"},
        {R"(registry_write_string("a\..\..\X", "b"))", ""},
        {R"(registry_read_string_ext("Software\X", "a"))", ""},
        {R"(registry_exists_ext("Software\X", "a"))", ""},
        {R"(execute_program("true", "", 1))", "In Secure mode you cannot execute program true"},
        {R"(execute_shell("http://example.org", ""))",
         "In Secure mode you cannot execute program http://example.org"},
    };
    for (const Case& c : cases) {
        Run(self, std::string(c.code) + ";");
        EXPECT_EQ(TakeError(), c.message) << c.code;
    }
    // A value name with "\" stays a name in the game's key and reaches no other key.
    EXPECT_EQ(Str("registry_read_string_ext(\"Software\\Quarrow\\0\", \"a\\..\\..\\X\")"), "b");
    // No key "X" was created by the plain write, so reading from it gives nothing.
    EXPECT_EQ(Str("registry_read_string_ext(\"X\", \"\")"), "");
}

TEST_F(Settings, SecureModeFromTheStore) {
    const std::string key = "Software\\Quarrow\\Version 8\\Preferences";
    // Numbers are stored as 4 bytes in the machine's byte order.
    auto number = [](int32_t n) {
        RRegistryValue v{ERegistryKind::Number, std::vector<uint8_t>(4)};
        std::memcpy(v.data.data(), &n, 4);
        return v;
    };
    struct Case {
        std::optional<int32_t> warning, running;
        bool secure;
    };
    // Secure mode is on only when Warning is 1 and QuarrowRunning is missing or 1. A Warning of 0
    // or a missing Warning leaves it off, whatever QuarrowRunning is.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {1, std::nullopt, true},
        {1, 0, false},
        {1, 1, true},
        {0, 1, false},
        {0, std::nullopt, false},
        {std::nullopt, 1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh store file, pointed to by QUARROW_REGISTRY, so values written in
        // one case never reach the next. n is incremented here, so the number printed with a
        // failure counts from 1.
        const std::string path = (Folder() / ("prefs" + std::to_string(n++) + ".db")).string();
        ::setenv("QUARROW_REGISTRY", path.c_str(), 1);
        std::string error;
        auto store = CRegistryStore::Open(path, error);
        ASSERT_TRUE(store) << error;
        // The key exists in every case but the first.
        if (c.warning || c.running) store->Write(0, key, "Other", RRegistryValue{});
        if (c.warning) store->Write(0, key, "Warning", number(*c.warning));
        if (c.running) store->Write(0, key, "QuarrowRunning", number(*c.running));
        EXPECT_EQ(System_ReadSecureMode(), c.secure) << n;
        // The environment can only turn it on.
        ::setenv("QUARROW_SECURE", "1", 1);
        // QUARROW_SECURE=1 forces it on. The next check shows that "0" leaves the store's answer
        // in place.
        EXPECT_TRUE(System_ReadSecureMode()) << n;
        ::setenv("QUARROW_SECURE", "0", 1);
        EXPECT_EQ(System_ReadSecureMode(), c.secure) << n;
        ::unsetenv("QUARROW_SECURE");
    }
}

// Two runners writing into one store at once lose nothing.
TEST(RegistryStore, TwoProcessesWritingAtOnce) {
    ScratchFolder folder;
    const std::string path = (folder.Path() / "shared.db").string();
    {
        std::string error;
        ASSERT_TRUE(CRegistryStore::Open(path, error)) << error;
    }
    constexpr int kValues = 300;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            std::string error;
            auto store = CRegistryStore::Open(path, error);
            bool ok = bool(store);
            for (int i = 0; ok && i < kValues; ++i) {
                // The values c*100000+i are distinct across both children, so any write that is
                // lost or overwritten shows in the read-back.
                const std::string v = std::to_string(c * 100000 + i);
                ok = store->Write(0, "Software\\Quarrow\\Scores",
                                  "v" + std::to_string(c) + "_" + std::to_string(i),
                                  RRegistryValue{ERegistryKind::String, {v.begin(), v.end()}});
            }
            // std::_Exit skips atexit handlers and stream flushing, so a child does not run the
            // parent's test shutdown. The exit status reports whether every write succeeded.
            std::_Exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string error;
    auto store = CRegistryStore::Open(path, error);
    ASSERT_TRUE(store);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kValues; ++i) {
            // The key is read in lower case with a trailing backslash, and the value names with a
            // capital V, so the lookups also test that case and separators are normalised.
            const auto v = store->Read(0, "software\\quarrow\\scores\\",
                                       "V" + std::to_string(c) + "_" + std::to_string(i));
            ASSERT_TRUE(v) << c << " " << i;
            EXPECT_EQ(std::string(v->data.begin(), v->data.end()), std::to_string(c * 100000 + i));
        }
    EXPECT_TRUE(store->KeyExists(0, "Software\\Quarrow"));
    // Key names match only whole, never as prefixes, and root 1 does not see root 0's keys.
    EXPECT_FALSE(store->KeyExists(0, "Software\\Quarr"));
    EXPECT_FALSE(store->KeyExists(1, "Software\\Quarrow"));
}

TEST(Parameters, SplitAsWindowsSplitsThem) {
    using V = std::vector<std::string>;
    // Spaces and tabs separate arguments. Quotes group words and are removed, and a quote in the
    // middle of a word joins what follows onto it ("xy z").
    EXPECT_EQ(platform::SplitParameters(""), V{});
    EXPECT_EQ(platform::SplitParameters("  a  b\tc "), (V{"a", "b", "c"}));
    EXPECT_EQ(platform::SplitParameters("\"two words\" x\"y z\""), (V{"two words", "xy z"}));
    // A shell's specials are plain text here.
    EXPECT_EQ(platform::SplitParameters("a;rm $(x) `y` | z"), (V{"a;rm", "$(x)", "`y`", "|", "z"}));
}

TEST_F(Settings, ProgramsCommandLineAndEnvironment) {
    // Waiting returns only once the program has ended: its file is complete by then.
    Run(self, R"(execute_program("/bin/sh", '-c "sleep 0.2; echo done > out.txt"', true);)");
    EXPECT_EQ(Bytes("out.txt"), "done\n");
    // Arguments are never read by a shell.
    Run(self, R"(execute_program("/bin/echo", "x; touch hacked", true);)");
    EXPECT_FALSE(fs::exists("hacked"));
    Run(self, "execute_program(\"no-such-program-here\", \"\", 0);");
    EXPECT_EQ(TakeError(), "Cannot execute no-such-program-here");
    // The C: drive does not map to any host path, so there is nothing to run.
    Run(self, R"(execute_shell("C:\none.txt", "");)");
    EXPECT_EQ(TakeError(), "Cannot execute C:\\none.txt");

    // The first entry is the program itself. parameter_count leaves it out, while
    // parameter_string(0) returns it as a game path on drive Z.
    System_SetParameters({"/games/my game.exe", "-x", "two words"});
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"string(parameter_count())", "2"},   {"parameter_string(0)", "Z:\\games\\my game.exe"},
        {"parameter_string(2)", "two words"}, {"parameter_string(3)", ""},
        {"parameter_string(-1)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.call), c.expected) << c.call;
    ::setenv("QUARROW_TEST_VALUE", "caf\xC3\xA9", 1);
    // The host's bytes come back in the game's character form, the same conversion used for file
    // names. An unset variable gives an empty string.
    EXPECT_EQ(Str("environment_get_variable(\"QUARROW_TEST_VALUE\")"), "caf\xE9");
    ::unsetenv("QUARROW_TEST_VALUE");
    EXPECT_EQ(Str("environment_get_variable(\"QUARROW_TEST_VALUE\")"), "");
}

} // namespace
} // namespace quarrow::test
