// quarrow-build as a program: its command line, exit statuses, and the files it writes.
#include "data/Game_Writer.h"
#include "data/Runner_Load.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

using namespace quarrow;
namespace fs = std::filesystem;

// POSIX declares no prototype for `environ`; it is declared here so the spawned tool gets this
// process's environment.
extern char** environ;

namespace {

// Exit status of the tool, or -1 when the spawn failed or the child did not exit normally; `err`
// holds all it wrote to standard error.
struct Result {
    int status = -1;
    std::string err;
};

// Each test gets its own directory under the temporary directory, with a minimal project. Tests
// that need other content overwrite project.yaml before running the tool.
class BuildTool : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The random number keeps separate runs from sharing a directory.
        dir_ = fs::temp_directory_path() / ("quarrow_build_tool_" + std::to_string(rd()));
        fs::create_directories(dir_ / "project");
        // Game id 77 and the room name rm_only are what the successful-build tests check after
        // loading.
        Write("project/project.yaml", "game:\n  id: 77\nrooms:\n  - name: rm_only\n");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }

    // Creates no parent folders, so tests create subfolders first; binary mode writes the newlines
    // exactly as given.
    void Write(const std::string& rel, const std::string& content) {
        std::ofstream(dir_ / rel, std::ios::binary) << content;
    }
    std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
    // A file that cannot be opened reads as an empty vector, so an absent stderr.txt gives an
    // empty `err`.
    std::vector<uint8_t> Read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
    }

    // Runs the tool with `args`, its standard error captured.
    Result Run(const std::vector<std::string>& args, const std::string& tool = QUARROW_BUILD_TOOL) {
        // Standard error goes to a file in the test directory. It is truncated on each run, so
        // `err` holds only this run's output.
        std::string errPath = Path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Standard output is thrown away so that only standard error is compared.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> all = {tool};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // posix_spawn wants mutable `char*` arguments; these point into `all`, which must stay
        // alive until the spawn returns.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        Result r;
        // posix_spawn does not search PATH, so `tool` must be a path. On failure `status` stays
        // -1.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A child killed by a signal also reports -1, so a crash never passes as status 0, 1
            // or 2.
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Read only after waitpid, so the child has finished writing.
        std::vector<uint8_t> err = Read("stderr.txt");
        r.err.assign(err.begin(), err.end());
        return r;
    }

    // Loads a written file the way the runner does. A load failure is a non-fatal expectation
    // carrying the loader's message, and whatever `game` holds is still returned.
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
    // Command form: the project folder, then -o and the output path.
    Result r = Run({Path("project"), "-o", Path("game.qgame")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    CGameData game = Load("game.qgame");
    EXPECT_EQ(game.gameId, 77);
    EXPECT_EQ(game.rooms.Name(0), "rm_only");
    // A successful build leaves no .part file next to the output.
    EXPECT_FALSE(fs::exists(Path("game.qgame.part")));
}

TEST_F(BuildTool, BundleAppendsTheGameToACopyOfTheRunner) {
    // A runner of 1000 'R' bytes; the output must begin with these bytes unchanged.
    std::string runner(1000, 'R');
    Write("fake_runner", runner);
    Result r =
        Run({"--bundle", "--runner", Path("fake_runner"), Path("project"), "-o", Path("game")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = Read("game");
    ASSERT_GT(bytes.size(), runner.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(runner.size())), runner);
    // Load reads the whole file, runner bytes included, so the loader must find the game behind
    // them.
    EXPECT_EQ(Load("game").gameId, 77);
    struct stat st {};
    ASSERT_EQ(stat(Path("game").c_str(), &st), 0);
    // The bundle must be executable by its owner.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

// With no --runner, the tool looks for a file named quarrow in its own folder. The tool is copied
// into bin so that file is the only one it can find there.
TEST_F(BuildTool, BundleFindsTheRunnerNextToTheTool) {
    fs::create_directories(dir_ / "bin");
    fs::copy_file(QUARROW_BUILD_TOOL, dir_ / "bin" / "quarrow-build");
    Write("bin/quarrow", "next to the tool");
    // The copied tool is spawned by its path, as the second argument of Run.
    Result r = Run({"--bundle", Path("project"), "-o", Path("game")}, Path("bin/quarrow-build"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = Read("game");
    // "next to the tool" is 16 characters, so the first 16 bytes must be the runner copied
    // unchanged.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "next to the tool");
    EXPECT_EQ(Load("game").gameId, 77);
}

TEST_F(BuildTool, BundleRefusesARunnerThatAlreadyCarriesAGame) {
    // A runner whose first probe offset already holds the signature: a game appended behind
    // it would never be found.
    std::vector<uint8_t> carrying;
    std::string error;
    CGameData other;
    // One room in the order is enough for WriteGameFile to write a complete game file.
    other.roomOrder = {0};
    // A whole game file serves as the runner, so the signature is already at the first place the
    // loader looks.
    ASSERT_TRUE(WriteGameFile(other, {}, carrying, error)) << error;
    Write("carrying", std::string(carrying.begin(), carrying.end()));
    Result r = Run({"--bundle", "--runner", Path("carrying"), Path("project"), "-o", Path("g")});
    // Refusal has status 1, and no output file is left.
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(Path("g")));
}

TEST_F(BuildTool, ProjectErrorsGoToStandardErrorWithStatusOne) {
    Write("project/project.yaml", "rooms:\n  - name: rm\n    widht: 10\n");
    Result r = Run({Path("project"), "-o", Path("game.qgame")});
    EXPECT_EQ(r.status, 1);
    // The message is the manifest path, its line, and the key with the kind of record it was found
    // in.
    EXPECT_EQ(r.err, Path("project") + "/project.yaml:3: unknown key 'widht' in room\n");
    EXPECT_FALSE(fs::exists(Path("game.qgame")));
}

// Code with a mistake stops the build naming the project file and the line of the mistake,
// wherever the code is written; the compiler's own message follows.
TEST_F(BuildTool, CodeErrorsNameTheFileAndLine) {
    // `what` labels the case in failure output. `manifest` becomes project.yaml, `file` becomes
    // code/c.qs when not null, and `where` is the file and line, relative to the project folder,
    // that the message must start with.
    struct Case {
        const char* what;
        std::string manifest;
        const char* file; // written as code/c.qs when set
        std::string where;
    };
    const std::string room = "rooms:\n  - name: rm\n";
    const std::vector<Case> cases = {
        {"script, block in the manifest",
         room + "scripts:\n  - name: scr\n    code: |\n      a = 1\n      b = * 2\n", nullptr,
         "project.yaml:7"},
        {"script, in a file", room + "scripts:\n  - name: scr\n    code_file: code/c.qs\n",
         "a = 1\nb = 2\nc = * 3\n", "code/c.qs:3"},
        {"code action of an event",
         room + "objects:\n  - name: obj\n    events:\n      - type: step\n        actions:\n"
                "          - code: \"y = )\"\n",
         nullptr, "project.yaml:8"},
        {"argument of an action",
         room + "objects:\n  - name: obj\n    events:\n      - type: create\n        actions:\n"
                "          - function: action_sleep\n            arguments:\n"
                "              - \"1 +\"\n",
         nullptr, "project.yaml:10"},
        {"variable action",
         room + "objects:\n  - name: obj\n    events:\n      - type: create\n        actions:\n"
                "          - kind: variable\n            arguments: [\"x\", \"2 *\"]\n",
         nullptr, "project.yaml:9"},
        {"code executed by an action",
         room + "objects:\n  - name: obj\n    events:\n      - type: create\n        actions:\n"
                "          - exec: code\n            exec_code_file: code/c.qs\n",
         "ok = 1\n\nok = ) 2\nok = 3\n", "code/c.qs:3"},
        {"time line moment",
         room + "timelines:\n  - name: tl\n    moments:\n      - step: 3\n        actions:\n"
                "          - code: |\n              fine = 1\n              broken = = 2\n",
         nullptr, "project.yaml:10"},
        {"room creation code", "rooms:\n  - name: rm\n    creation_code_file: code/c.qs\n",
         "a = 1\r\nb = * 2\r\n", "code/c.qs:2"},
        {"instance creation code",
         "objects:\n  - name: obj\nrooms:\n  - name: rm\n    instances:\n"
         "      - object: obj\n        creation_code: \"speed = ]\"\n",
         nullptr, "project.yaml:7"},
        {"trigger condition",
         room + "triggers:\n  - name: tr\n    condition: |\n      return 1 + * 2\n", nullptr,
         "project.yaml:6"},
        {"constant value", room + "constants:\n  - name: SPEED\n    value: \"3 *\"\n", nullptr,
         "project.yaml:5"},
        {"library code", room + "library_code:\n  - code_file: code/c.qs\n", "x = 1\ny = * 2\n",
         "code/c.qs:2"},
    };
    // Every case that names code/c.qs also sets `file`, so a file left over from an earlier case
    // is never read.
    fs::create_directories(dir_ / "project/code");
    for (const Case& c : cases) {
        Write("project/project.yaml", c.manifest);
        if (c.file) Write("project/code/c.qs", c.file);
        Result r = Run({Path("project"), "-o", Path("game.qgame")});
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        const std::string prefix = Path("project") + "/" + c.where + ": ";
        // rfind with start 0 finds the prefix only at position 0, so this checks that the message
        // starts with it.
        EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << c.what << ": " << r.err;
        // One line, with the compiler's message after the place.
        EXPECT_GT(r.err.size(), prefix.size() + 1) << c.what;
        // Exactly one newline means one error line per build, even when the code has a single
        // mistake.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(Path("game.qgame"))) << c.what;
    }
}

// The first project uses a constant inside code, scripts calling one another, an action argument
// and room creation code; it must build silently. The second has two broken scripts, and both must
// be reported.
TEST_F(BuildTool, EveryCodeErrorIsListedAndGoodCodeBuilds) {
    fs::create_directories(dir_ / "project/code");
    Write("project/code/ok.qs", "var i;\nfor (i = 0; i < 3; i += 1) total += scr_helper(i);\n");
    Write("project/project.yaml",
          "constants:\n  - name: LIMIT\n    value: \"3 * 4\"\n"
          "scripts:\n  - name: scr_helper\n    code: \"return argument0 * LIMIT\"\n"
          "  - name: scr_main\n    code_file: code/ok.qs\n"
          "objects:\n  - name: obj\n    events:\n      - type: create\n        actions:\n"
          "          - function: action_move_to\n            arguments: [\"x + LIMIT\", "
          "\"obj\"]\n"
          "rooms:\n  - name: rm\n    creation_code: \"instance_create(0, 0, obj)\"\n");
    // The good project must exit 0 with nothing on standard error.
    Result good = Run({Path("project"), "-o", Path("game.qgame")});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.err, "");

    Write("project/project.yaml",
          "scripts:\n  - name: a\n    code: \"x = (\"\n  - name: b\n    code: \"y = )\"\n"
          "rooms:\n  - name: rm\n");
    Result bad = Run({Path("project"), "-o", Path("game.qgame")});
    EXPECT_EQ(bad.status, 1);
    const std::string manifest = Path("project") + "/project.yaml:";
    EXPECT_EQ(bad.err.find(manifest + "3: "), 0u) << bad.err;
    EXPECT_NE(bad.err.find("\n" + manifest + "5: "), std::string::npos) << bad.err;
}

// A number names a slot in a list. A `~` entry takes a slot but does not exist, so object 1 in the
// second case cannot be a parent.
TEST_F(BuildTool, ReferencesByNumberMustExist) {
    struct Case {
        std::string manifest, complaint;
    } cases[] = {
        {"objects:\n  - name: obj\n    sprite: 7\nrooms:\n  - name: rm\n",
         "project.yaml:3: there is no sprite number 7"},
        {"objects:\n  - name: a\n  - ~\n  - name: c\n    parent: 1\nrooms:\n  - name: rm\n",
         "project.yaml:5: there is no object number 1"},
        {"objects:\n  - name: obj\n    sprite: spr_none\nrooms:\n  - name: rm\n",
         "project.yaml:3: unknown sprite 'spr_none'"},
        {"rooms:\n  - name: rm\nroom_order: [0, 2]\n", "project.yaml:3: there is no room number 2"},
    };
    for (const Case& c : cases) {
        Write("project/project.yaml", c.manifest);
        Result r = Run({Path("project"), "-o", Path("game.qgame")});
        // Each case must fail with status 1 and exactly its own message.
        EXPECT_EQ(r.status, 1) << c.manifest;
        EXPECT_EQ(r.err, Path("project") + "/" + c.complaint + "\n");
    }
    // None, self and other stay as they are.
    Write("project/project.yaml", "objects:\n  - name: obj\n    sprite: -1\n    parent: -1\n"
                                  "rooms:\n  - name: rm\n");
    // -1 is accepted for both sprite and parent.
    EXPECT_EQ(Run({Path("project"), "-o", Path("game.qgame")}).status, 0);
}

TEST_F(BuildTool, UsageErrorsHaveStatusTwo) {
    // The cases are: no arguments, no -o, -o with no value, an unknown option, two project
    // folders, and --runner without --bundle.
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
        // The last argument names the case in failure output; the empty case prints nothing.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        // Usage messages carry the "quarrow-build: " prefix.
        EXPECT_NE(r.err.find("quarrow-build: "), std::string::npos) << r.err;
    }
    // No usage error writes an output file.
    EXPECT_FALSE(fs::exists(Path("g")));
}

TEST_F(BuildTool, MissingRunnerFails) {
    // A runner path that does not exist is a build failure, status 1, not a usage error.
    Result r = Run({"--bundle", "--runner", Path("nothing"), Path("project"), "-o", Path("g")});
    EXPECT_EQ(r.status, 1);
    // The message names the runner path exactly as given.
    EXPECT_EQ(r.err, "quarrow-build: cannot read the runner " + Path("nothing") + "\n");
}

} // namespace
