// The path mapper: game paths in the Windows form to host paths and back.
#include "../fixtures/Scratch_Folder.h"

#include "data/Game_Path.h"
#include "platform/Platform_Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace quarrow::test {
namespace {

using platform::EPathUse;

// Each test runs with the scratch folder as the working directory. SetUp saves the old directory
// before changing, and TearDown restores it. here_ is read back after the change, so expectations
// use the path exactly as the host reports it.
class PathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder_.Path());
        here_ = fs::current_path().string();
    }
    void TearDown() override { fs::current_path(previous_); }
    ScratchFolder folder_;
    fs::path previous_;
    std::string here_;
};

TEST_F(PathTest, GamePathsToHostPaths) {
    // "a\..\..\b" climbs one folder above the working directory, so its expected result is built
    // from this parent.
    const std::string parent = fs::path(here_).parent_path().string();
    struct Case {
        std::string game;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {"a.txt", here_ + "/a.txt"},
        {"sub\\b.txt", here_ + "/sub/b.txt"},
        {"sub/b.txt", here_ + "/sub/b.txt"},
        {"sub\\\\/b.txt", here_ + "/sub/b.txt"},
        {"Z:\\etc\\hosts", "/etc/hosts"},
        {"z:/etc", "/etc"},
        {"Z:\\", "/"},
        {"Z:", here_},
        {"Z:x", here_ + "/x"},
        {"\\etc", "/etc"},
        {".\\a\\.\\b", here_ + "/a/b"},
        {"a\\..\\..\\b", parent + "/b"},
        {"Z:\\..\\..\\etc", "/etc"},
        {"a.txt.", here_ + "/a.txt"},
        {"dir. \\b ", here_ + "/dir/b"},
        {"C:\\temp\\x", std::nullopt},
        {"c:x", std::nullopt},
        {"\\\\server\\share\\x", std::nullopt},
        {"//server/share", std::nullopt},
        {"\\\\?\\Z:\\x", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::HostPath(c.game), c.host) << c.game;
}

// GameFormPath prefixes Z:, turns slashes into backslashes, resolves "." and "..", and drops a
// trailing separator except on the root. The third column is what HostPath makes of that game form
// again.
TEST_F(PathTest, HostPathsInTheGamesFormAndBack) {
    struct Case {
        std::string host;
        std::string game;
        std::string back; // the host path the game form maps to again
    };
    const Case cases[] = {
        {"/", "Z:\\", "/"},
        {"/home/ann/game/", "Z:\\home\\ann\\game", "/home/ann/game"},
        {"/a//b/./c/../d", "Z:\\a\\b\\d", "/a/b/d"},
        // Host names keep their trailing dots; the game cannot name them back.
        {"/odd.name./x y", "Z:\\odd.name.\\x y", "/odd.name/x y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::GameFormPath(c.host), c.game) << c.host;
        EXPECT_EQ(platform::HostPath(c.game), c.back) << c.game;
    }
    // A relative host name is placed under the game form of the working directory.
    EXPECT_EQ(platform::GameFormPath("x"), platform::GameFormPath(here_) + "\\x");
    EXPECT_EQ(platform::HostPath(platform::GameFormPath(here_)), here_);
    // Names the game's code page lacks show as "?"; its own letters convert.
    EXPECT_EQ(GameFormPath("/a/\xE6\x97\xA5/caf\xC3\xA9"), "Z:\\a\\?\\caf\xE9");
    EXPECT_EQ(GameHostPath("caf\xE9"), here_ + "/caf\xC3\xA9");
}

// Reading resolves each name against what exists, ignoring case. Any uses the names as given, so
// the two columns differ only where an existing entry is spelled differently.
TEST_F(PathTest, ReadingFindsAMissingNameWithOtherLetterCase) {
    fs::create_directories("Data/Sub");
    std::ofstream("Data/Sub/Level.TXT") << "x";
    std::ofstream("AB") << "upper";
    std::ofstream("ab") << "lower";
    struct Case {
        std::string game;
        std::string reading; // EPathUse::Reading
        std::string any;     // EPathUse::Any
    };
    // In the last row the folder "Data" would match, but the whole path does not, so Reading also
    // falls back to the name as given.
    const Case cases[] = {
        {"data\\sub\\level.txt", here_ + "/Data/Sub/Level.TXT", here_ + "/data/sub/level.txt"},
        {"Data\\SUB\\level.txt", here_ + "/Data/Sub/Level.TXT", here_ + "/Data/SUB/level.txt"},
        // The exact name wins; otherwise the first match in byte order.
        {"ab", here_ + "/ab", here_ + "/ab"},
        {"aB", here_ + "/AB", here_ + "/aB"},
        // Nothing matches: the name as given.
        {"data\\none.txt", here_ + "/data/none.txt", here_ + "/data/none.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::HostPath(c.game, EPathUse::Reading), c.reading) << c.game;
        EXPECT_EQ(platform::HostPath(c.game, EPathUse::Any), c.any) << c.game;
    }
}

} // namespace
} // namespace quarrow::test
