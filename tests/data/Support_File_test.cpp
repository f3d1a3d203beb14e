/*
 * Tests the temp folder support: picking a base from tempdir.txt in the game folder or from the
 * TMPDIR, temp and tmp variables, creating a uniquely named folder under it, deleting it again on
 * request or on SIGTERM without following links, and making unused file names inside it. The last
 * tests cover JoinInside and IsInsideFolder, which keep names from leaving a folder. The fixture
 * saves the three variables in SetUp, removes the folder and restores them in TearDown, and
 * gathers user messages through collect_.
 */
#include "platform/Platform_Path.h"
#include "platform/Support_File.h"

#include "../fixtures/Scratch_Folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace quarrow;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

// A scratch folder per test, and the three variables restored afterwards.
class TempDirTest : public ::testing::Test {
  protected:
    // Saves each variable as it stands, with nullopt for unset so that TearDown can tell unset
    // from empty.
    void SetUp() override {
        for (const char* name : kVars) {
            const char* v = std::getenv(name);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Removes any folder left by the test before restoring each variable by its index in kVars.
    void TearDown() override {
        platform::TempDir_Remove();
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kVars[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
    }
    // A null pointer unsets the variable, while an empty string sets it to empty, which the tests
    // treat as a separate case.
    void SetVars(const char* tmpdir, const char* temp, const char* tmp) {
        const char* values[] = {tmpdir, temp, tmp};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(kVars[i], values[i], 1);
            else
                unsetenv(kVars[i]);
        }
    }
    static constexpr const char* kVars[3] = {"TMPDIR", "temp", "tmp"};
    test::ScratchFolder scratch_;
    // Works only because scratch_ is declared above root_ and is therefore constructed first.
    fs::path root_ = scratch_.Path();
    std::vector<std::optional<std::string>> saved_;
    std::vector<std::string> messages_;
    std::function<void(const std::string&)> collect_ = [this](const std::string& m) {
        messages_.push_back(m);
    };
};

TEST_F(TempDirTest, TmpVariableUsedWhenTheOthersAreUnsetOrEmpty) {
    fs::create_directory(root_ / "game");
    fs::path viaTmp = root_ / "via_tmp" / "nested"; // parents are created too
    // TMPDIR unset and temp empty leave tmp as the base; its nested folder does not exist yet, so
    // creation must also make the parents.
    SetVars(nullptr, "", viaTmp.c_str());
    ASSERT_TRUE(platform::TempDir_Create((root_ / "game").string(), collect_));
    fs::path made = platform::TempDir_Path();
    EXPECT_EQ(made.parent_path(), viaTmp);
    EXPECT_EQ(made.filename().string().rfind("quarrow_ttt_", 0), 0u);
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(messages_.empty());
    platform::TempDir_Remove();
    EXPECT_FALSE(fs::exists(made));
}

TEST_F(TempDirTest, TempdirTxtChoosesTheBaseAndFallsBackWhenUnusable) {
    WriteText(root_ / "blocker", "a file, not a folder");
    struct Case {
        std::string line;
        fs::path expectedParent;
    };
    fs::path game = root_ / "game";
    fs::create_directory(game);
    fs::path fallback = root_ / "via_tmpdir";
    // Only the first line of tempdir.txt counts; a relative line is taken under the game folder,
    // and an empty line or a base that cannot be made, such as one below a plain file, falls back
    // to TMPDIR.
    for (const Case& c : {Case{(root_ / "chosen").string() + "\r\nsecond line", root_ / "chosen"},
                          Case{"relative", game / "relative"},
                          Case{(root_ / "blocker" / "sub").string(), fallback}, Case{"", fallback},
                          // Game paths: Z: is the root, "\\" separates, other drives and network
                          // names are passed over.
                          Case{platform::GameFormPath((root_ / "win").string()), root_ / "win"},
                          Case{"sub\\deep", game / "sub" / "deep"}, Case{"C:\\temp", fallback},
                          Case{"\\\\server\\share", fallback}}) {
        WriteText(game / "tempdir.txt", c.line);
        // Sets TMPDIR to the fallback and unsets temp and tmp each round, so only tempdir.txt or
        // TMPDIR can decide the base.
        SetVars(fallback.c_str(), nullptr, nullptr);
        ASSERT_TRUE(platform::TempDir_Create(game.string(), collect_)) << c.line;
        EXPECT_EQ(fs::path(platform::TempDir_Path()).parent_path(), c.expectedParent) << c.line;
        platform::TempDir_Remove();
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(TempDirTest, EveryBaseFailingShowsTheMessageAndGoesOn) {
    WriteText(root_ / "blocker", "x");
    std::string bad = (root_ / "blocker" / "sub").string();
    // Three failing bases, one of them empty, give false and exactly one message rather than one
    // per base.
    EXPECT_FALSE(platform::TempDir_CreateIn({bad, "", bad}, collect_));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              "Failed to create temp dir. This can cause serious problems with sounds, etc.");
    // A path is still recorded though no folder exists, and the Remove after it must leave the
    // blocker file alone.
    EXPECT_FALSE(platform::TempDir_Path().empty());
    EXPECT_FALSE(fs::exists(platform::TempDir_Path()));
    platform::TempDir_Remove(); // nothing of ours to remove: must not touch anything
    EXPECT_TRUE(fs::exists(root_ / "blocker"));
}

// Builds a folder full of links that point outside; returns what must survive.
std::vector<fs::path> FillWithLinksOutward(const fs::path& temp, const fs::path& outside) {
    fs::create_directories(outside / "dir");
    WriteText(outside / "target.txt", "keep me");
    WriteText(outside / "dir" / "inner.txt", "keep me too");
    WriteText(temp / "own.txt", "ours");
    fs::create_directories(temp / "sub" / "deeper");
    WriteText(temp / "sub" / "deeper" / "file.bin", "ours");
    fs::create_symlink(outside / "target.txt", temp / "link_to_file");
    fs::create_directory_symlink(outside / "dir", temp / "sub" / "link_to_dir");
    fs::create_symlink(outside / "missing", temp / "dangling");
    return {outside / "target.txt", outside / "dir" / "inner.txt"};
}

TEST_F(TempDirTest, RemovalDeletesLinksButNeverWhatTheyPointTo) {
    ASSERT_TRUE(platform::TempDir_CreateIn({(root_ / "base").string()}, collect_));
    fs::path temp = platform::TempDir_Path();
    std::vector<fs::path> keep = FillWithLinksOutward(temp, root_ / "outside");
    platform::TempDir_Remove();
    // symlink_status does not follow links, so even a dangling leftover at this path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    for (const fs::path& p : keep) EXPECT_TRUE(fs::is_regular_file(p)) << p;
    EXPECT_TRUE(fs::is_directory(root_ / "outside" / "dir"));
}

TEST_F(TempDirTest, TerminationSignalRemovesTheFolderAndStillEndsTheProcess) {
    fs::path outside = root_ / "outside";
    fs::path base = root_ / "base";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child creates the folder and raises SIGTERM on itself, so the signal never reaches the
    // test process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Exit codes 10, 11 and 12 show the parent at which step the child stopped.
        if (!platform::TempDir_CreateIn({base.string()}, nullptr)) _exit(10);
        FillWithLinksOutward(platform::TempDir_Path(), outside);
        std::string path = platform::TempDir_Path() + "\n";
        if (write(fds[1], path.data(), path.size()) != ssize_t(path.size())) _exit(11);
        close(fds[1]);
        raise(SIGTERM);
        _exit(12); // only reached when the signal did not end us
    }
    // With the write end closed here, read returns 0 if the child dies before writing, so path
    // stays empty and the later assertion fails instead of blocking.
    close(fds[1]);
    std::string path;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') path += c;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Requires the child to die by the signal itself, so cleanup on SIGTERM must not turn it into
    // a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(fs::is_regular_file(outside / "target.txt"));
    EXPECT_TRUE(fs::is_regular_file(outside / "dir" / "inner.txt"));
}

TEST_F(TempDirTest, UniqueNamesNeverNameAnExistingFile) {
    ASSERT_TRUE(platform::TempDir_CreateIn({(root_ / "base").string()}, collect_));
    std::set<std::string> seen;
    // 2000 names out of 100000: unchecked random picks would collide almost surely.
    for (int i = 0; i < 2000; ++i) {
        // Each name must start with the folder plus "/a", end with the suffix, not exist yet and
        // not repeat; writing each file makes later calls avoid it.
        std::string name = platform::TempDir_UniqueName(".wav");
        ASSERT_EQ(name.rfind(platform::TempDir_Path() + "/a", 0), 0u) << name;
        ASSERT_EQ(name.substr(name.size() - 4), ".wav");
        ASSERT_FALSE(fs::exists(fs::symlink_status(name))) << name;
        ASSERT_TRUE(seen.insert(name).second) << name;
        WriteText(name, "");
    }
}

TEST(JoinInside, KeepsNamesInsideTheFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"file.dll", "/t/file.dll"},
        {"sub/file.dll", "/t/sub/file.dll"},
        {"sub\\file.dll", "/t/sub/file.dll"},
        {"./a//b", "/t/a/b"},
        {"", "/t"},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"a/../../x", std::nullopt},
        {"a\\..\\x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"c:x", std::nullopt},
    };
    // Backslashes separate like slashes and "." and empty segments drop out; any ".." is refused
    // even where it would stay inside, as "a\\..\\x" shows, as are absolute paths and drive
    // letters.
    for (const Case& c : cases) EXPECT_EQ(platform::JoinInside("/t", c.name), c.expected) << c.name;
    // A trailing slash on the folder is not doubled; an empty folder and a name holding a NUL byte
    // are refused.
    EXPECT_EQ(platform::JoinInside("/t/", "a"), std::optional<std::string>("/t/a"));
    EXPECT_EQ(platform::JoinInside("", "a"), std::nullopt);
    EXPECT_EQ(platform::JoinInside("/t", std::string_view("a\0b", 3)), std::nullopt);
}

TEST_F(TempDirTest, InsideFolderResolvesLinks) {
    fs::create_directories(root_ / "t" / "real");
    fs::create_directories(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", root_ / "t" / "out");
    EXPECT_TRUE(
        platform::IsInsideFolder((root_ / "t").string(), (root_ / "t" / "real" / "f").string()));
    EXPECT_TRUE(
        platform::IsInsideFolder((root_ / "t").string(), (root_ / "t" / "new" / "f").string()));
    // The "out" link leads outside t, so the path is judged after resolving links, while the not
    // yet existing "new" still counts as inside.
    EXPECT_FALSE(
        platform::IsInsideFolder((root_ / "t").string(), (root_ / "t" / "out" / "f").string()));
    // "t" is a string prefix of "tt", yet the sibling folder is not inside it.
    EXPECT_FALSE(platform::IsInsideFolder((root_ / "t").string(), (root_ / "tt" / "f").string()));
}

} // namespace
