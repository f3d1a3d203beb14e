// quarrow-build as a program: its command line, exit statuses, and the files it writes.
#include "data/Game_Writer.h"
#include "data/Runner_Load.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace quarrow;
namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Result {
    int status = -1;
    std::string err;
};

class BuildTool : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("quarrow_build_tool_" + std::to_string(rd()));
        fs::create_directories(dir_ / "project");
        Write("project/project.yaml", "game:\n  id: 77\nrooms:\n  - name: rm_only\n");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void Write(const std::string& rel, const std::string& content) {
        std::ofstream(dir_ / rel, std::ios::binary) << content;
    }
    std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
    std::vector<uint8_t> Read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
    }

    // Runs the tool with `args`, its standard error captured.
    Result Run(const std::vector<std::string>& args, const std::string& tool = QUARROW_BUILD_TOOL) {
        std::string errPath = Path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> all = {tool};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        Result r;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        std::vector<uint8_t> err = Read("stderr.txt");
        r.err.assign(err.begin(), err.end());
        return r;
    }

    CGameData Load(const std::string& rel) {
        CStream file(Read(rel));
        CGameData game;
        std::string message;
        EXPECT_TRUE(Runner_LoadGameData(file, game, LoadHooks{}, message)) << message;
        return game;
    }

    fs::path dir_;
};

TEST_F(BuildTool, WritesAGameFileThatLoads) {
    Result r = Run({Path("project"), "-o", Path("game.qgame")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    CGameData game = Load("game.qgame");
    EXPECT_EQ(game.gameId, 77);
    EXPECT_EQ(game.rooms.Name(0), "rm_only");
    EXPECT_FALSE(fs::exists(Path("game.qgame.part")));
}

TEST_F(BuildTool, BundleAppendsTheGameToACopyOfTheRunner) {
    std::string runner(1000, 'R');
    Write("fake_runner", runner);
    Result r =
        Run({"--bundle", "--runner", Path("fake_runner"), Path("project"), "-o", Path("game")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = Read("game");
    ASSERT_GT(bytes.size(), runner.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(runner.size())), runner);
    EXPECT_EQ(Load("game").gameId, 77);
    struct stat st {};
    ASSERT_EQ(stat(Path("game").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(BuildTool, BundleFindsTheRunnerNextToTheTool) {
    fs::create_directories(dir_ / "bin");
    fs::copy_file(QUARROW_BUILD_TOOL, dir_ / "bin" / "quarrow-build");
    Write("bin/quarrow", "next to the tool");
    Result r = Run({"--bundle", Path("project"), "-o", Path("game")}, Path("bin/quarrow-build"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = Read("game");
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "next to the tool");
    EXPECT_EQ(Load("game").gameId, 77);
}

TEST_F(BuildTool, BundleRefusesARunnerThatAlreadyCarriesAGame) {
    // A runner whose first probe offset already holds the signature: a game appended behind
    // it would never be found.
    std::vector<uint8_t> carrying;
    std::string error;
    CGameData other;
    other.roomOrder = {0};
    ASSERT_TRUE(WriteGameFile(other, {}, carrying, error)) << error;
    Write("carrying", std::string(carrying.begin(), carrying.end()));
    Result r = Run({"--bundle", "--runner", Path("carrying"), Path("project"), "-o", Path("g")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(Path("g")));
}

TEST_F(BuildTool, ProjectErrorsGoToStandardErrorWithStatusOne) {
    Write("project/project.yaml", "rooms:\n  - name: rm\n    widht: 10\n");
    Result r = Run({Path("project"), "-o", Path("game.qgame")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Path("project") + "/project.yaml:3: unknown key 'widht' in room\n");
    EXPECT_FALSE(fs::exists(Path("game.qgame")));
}

TEST_F(BuildTool, UsageErrorsHaveStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {Path("project")},
        {Path("project"), "-o"},
        {Path("project"), "-o", Path("g"), "--frobnicate"},
        {Path("project"), Path("project"), "-o", Path("g")},
        {Path("project"), "-o", Path("g"), "--runner", Path("fake")},
    };
    for (const auto& args : cases) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_NE(r.err.find("quarrow-build: "), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(Path("g")));
}

TEST_F(BuildTool, MissingRunnerFails) {
    Result r = Run({"--bundle", "--runner", Path("nothing"), Path("project"), "-o", Path("g")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quarrow-build: cannot read the runner " + Path("nothing") + "\n");
}

} // namespace
