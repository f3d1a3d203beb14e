// Saved games through the running game: everything saved comes back, the keys act at once
// while game_load waits for the step's end, damaged files change nothing, and a save killed
// half-way never costs the previous one.
#include "Run_Fixture.h"

#include "data/Support_Stream.h"
#include "platform/Platform_File.h"
#include "runner/Runner_SaveGame.h"
#include "script/Function_Misc.h"
#include "script/Variable_Main.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace quarrow;
using namespace quarrow::test;

namespace {

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::vector<uint8_t> FileBytes(const std::string& name) {
    std::vector<uint8_t> out;
    if (!platform::ReadWholeFile(name, out)) out.clear();
    return out;
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = uint8_t(uint32_t(v) >> (8 * i));
}

class SaveGame : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        // In memory where there is such a folder: files written and renamed over and over
        // need no disk.
        std::error_code ec;
        std::string pattern = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        pattern += "/quarrow_saves_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        DebugMessageHook() = [this](const std::string& m) { said.push_back(m); };
    }
    void TearDown() override {
        DebugMessageHook() = nullptr;
        std::filesystem::current_path(home_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        RunTest::TearDown();
    }

    // Room 0 (persistent) holds a mover placed with a tile and a following view; room 1 is
    // entered by code. Movers carry variables of every shape, an alarm, a time line and a
    // path in progress; the library code leaves globals with arrays and a globalvar.
    void BuildGame(int movers = 1) {
        game.gameId = 4242;
        game.lastInstanceId = std::max(game.lastInstanceId, 100000 + movers);
        game.settings.KeyF5F6SaveLoad = true;
        game.backgrounds.Append(std::make_unique<CBackground>(), "bg");
        sprite = AddBlockSprite(8, 8);
        const int tl = AddTimeLine("tl", {{1, "moments += 1"}, {3, "moments += 10"}});
        const int path = AddPath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
        mover = AddObject("mover", sprite);
        AddCode(mover, kEvCreate, 0,
                "hspeed = 1.5; text = \"t\" + string(id); arr[2] = 7; grid[1, 3] = \"g\";"
                "moments = 0; alarm[3] = 50; timeline_index = " +
                    std::to_string(tl) +
                    "; timeline_running = true; timeline_loop = true;"
                    "path_start(" +
                    std::to_string(path) + ", 2, 1, false)");
        game.libraryCode.push_back("global.a[1, 2] = \"deep\"; global.n = 0; globalvar gv; gv = 5");
        CRoom& r0 = RoomResource(0);
        r0.persistent = true;
        r0.caption = "first";
        r0.viewsEnabled = true;
        r0.views[1].visible = true;
        r0.views[1].follow = mover;
        r0.tiles.push_back(RTile{4, 5, 0, 0, 0, 8, 8, 10, game.lastTileId - 3});
        for (int i = 0; i < movers; ++i) PlaceIn(0, mover, 10 + i % 50, 20 + i / 50, 100001 + i);
        AddRoom("second");
        RoomResource(1).caption = "second";
    }

    bool Start() {
        if (!Prepare()) return false;
        SaveGame_InstallHooks(RunHooks());
        RunOptions().seed = 1;
        Run_GameStart();
        return true;
    }
    // One iteration of the loop without pacing or drawing.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Run_Step();
            Run_HandlePendingChange();
        }
    }
    // Code run for an instance that no room holds.
    RValue Code(const std::string& code) { return Run(&scratch, code); }
    static std::vector<uint8_t> StateBytes() {
        CStream s;
        SaveGame_Write(s);
        return s.Bytes();
    }

    CInstance scratch;
    int sprite = -1;
    int mover = -1;
    std::vector<std::string> said;
    std::string folder_;
    std::filesystem::path home_;
};

TEST_F(SaveGame, SaveChangeLoadGivesBackEveryPartOfTheState) {
    BuildGame(3);
    ASSERT_TRUE(Start());
    Step(3);
    // Into room 1, leaving room 0 (persistent) with its movers; room 1 gets movers, a tile,
    // a deactivated instance and new game values.
    Code("room_goto(1)");
    Step();
    ASSERT_EQ(World().roomIndex, 1);
    ASSERT_EQ(Code("return instance_create(30, 40, mover)").Real(), 100501);
    Code("instance_create(50, 60, mover); score = 17; lives = 3; health = 42.5;"
         "global.a[0, 4] = 9; gv = \"six\"; tile_add(0, 1, 2, 3, 4, 5, 6, 7);"
         "instance_deactivate_object(mover); instance_activate_region(0, 0, 40, 50, true)");
    World().cursorSprite = sprite;
    World().transitionKind = 4;
    World().automaticDraw = false;
    Step(2);
    ASSERT_EQ(World().room->DeactivatedCount(), 1);
    ASSERT_TRUE(errors.empty()) << errors.front();

    CInstance* m = World().rooms[0]->ActiveAt(1);
    const std::string probe =
        "return text + string(arr[2]) + grid[1, 3] + string(moments) + string(alarm[3]) + \",\""
        "+ string(timeline_position) + \",\" + string(path_position) + \",\" + string(x)";
    const std::string before(Run(m, probe).Str());
    const std::vector<uint8_t> saved = StateBytes();
    Game_Save("game.sav");
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(FileBytes("game.sav"), saved);
    const int32_t savedTileId = World().lastTileId;
    const int64_t savedStep = World().stepCount;

    // Everything moves on and changes: steps, new instances and tiles, values, globals, and
    // back to room 0, which frees room 1.
    Step(5);
    Code("instance_create(0, 0, mover); tile_add(0, 0, 0, 1, 1, 0, 0, 0); score = 1;"
         "lives = 9; health = 1; global.a[1, 2] = 0; global.extra = 1; gv = 0; room_goto(0)");
    World().automaticDraw = true;
    Step(2);
    ASSERT_EQ(World().roomIndex, 0);
    ASSERT_NE(StateBytes(), saved);
    ASSERT_NE(std::string(Run(World().rooms[0]->ActiveAt(1), probe).Str()), before);

    Game_Load("game.sav");
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(StateBytes(), saved);
    // Spot checks of what the bytes hold.
    RWorld& w = World();
    EXPECT_EQ(w.roomIndex, 1);
    EXPECT_EQ(w.room, w.rooms[1].get());
    EXPECT_EQ(w.room->caption, "second");
    EXPECT_EQ(w.stepCount, savedStep);
    EXPECT_EQ(w.score, 17);
    EXPECT_EQ(w.lives, 3);
    EXPECT_EQ(w.health, 42.5);
    EXPECT_EQ(w.cursorSprite, sprite);
    EXPECT_EQ(w.transitionKind, 4);
    EXPECT_FALSE(w.automaticDraw);
    EXPECT_EQ(std::string(Code("return global.a[1, 2] + string(global.a[0, 4]) + gv").Str()),
              "deep9six");
    RValue extra;
    EXPECT_FALSE(GetGlobal(IdOfName("extra"), 0, extra));
    ASSERT_NE(w.rooms[0], nullptr);
    EXPECT_EQ(w.rooms[0]->ActiveCount(), 3);
    EXPECT_EQ(w.rooms[0]->tiles.size(), 1u);
    EXPECT_TRUE(w.rooms[0]->viewsEnabled);
    EXPECT_EQ(w.room->DeactivatedCount(), 1);
    m = w.rooms[0]->ActiveAt(1);
    EXPECT_EQ(m->id, 100002);
    EXPECT_EQ(std::string(Run(m, probe).Str()), before);
    // The text, the array cells, one moment of the time line run and the alarm left alone.
    EXPECT_EQ(before.substr(0, 13), "t1000027g150,");
    EXPECT_TRUE(m->timeline_running);
    EXPECT_GT(m->timeline_position, 0);
    EXPECT_GT(m->path_position, 0);
    EXPECT_EQ(m->path_speed, 2);
    // The counters go on from the saved ones.
    EXPECT_EQ(Code("return instance_create(0, 0, mover)").Real(), 100503);
    EXPECT_EQ(Code("return tile_add(0, 0, 0, 1, 1, 0, 0, 0)").Real(), savedTileId + 1);
    // And the loaded game runs on: the instance goes on along the first side of its path.
    const double x = w.room->ActiveAt(0)->x;
    Step();
    EXPECT_EQ(w.stepCount, savedStep + 1);
    EXPECT_EQ(w.room->ActiveAt(0)->x, x + 2);
    Run_GameEnd();
}

TEST_F(SaveGame, GameLoadWaitsForTheStepsEndWhileTheKeysActAtOnce) {
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "hspeed = 1");
    AddCode(o, kEvStep, kStepNormal,
            "global.n += 1; show_debug_message(\"n\" + string(global.n) + \" x\" + string(x));"
            "if (global.n == 2) game_save(\"s.sav\");"
            "if (global.n == 4 && !file_exists(\"once\")) {"
            "  file_text_close(file_text_open_write(\"once\"));"
            "  game_load(\"s.sav\"); show_debug_message(\"asked\") }"
            "if (global.n == 6) keyboard_lastkey = 116;"
            "if (global.n == 8 && !file_exists(\"twice\")) {"
            "  file_text_close(file_text_open_write(\"twice\")); keyboard_lastkey = 117 }");
    game.libraryCode.push_back("global.n = 0");
    game.gameId = 77;
    game.settings.KeyF5F6SaveLoad = true;
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    SaveGame_InstallHooks(RunHooks());
    RunGame(11);
    EXPECT_TRUE(errors.empty());
    // Step 4 asks for the load and ends (motion skipped); step 5 runs in the game of step 2.
    // F5 seen at the start of step 9 saves n = 6 and x = 5; F6 at the start of step 11 loads
    // that before the step's events run.
    const std::vector<std::string> expected = {
        "n1 x0", "n2 x1", "n3 x2", "n4 x3", "asked", "n3 x1",
        "n4 x2", "n5 x3", "n6 x4", "n7 x5", "n8 x6", "n7 x5",
    };
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(std::filesystem::is_regular_file("_save77.sav"));
}

TEST_F(SaveGame, SecureModeAndUnwritablePlacesRefuseWithTheirMessages) {
    BuildGame();
    ASSERT_TRUE(Start());
    std::filesystem::create_directory("sub");
    struct Case {
        bool secure;
        std::string file;
        std::string message; // empty: saved
    };
    const Case cases[] = {
        {true, "plain.sav", ""},
        {true, "sub/a.sav", "In secure mode you cannot save game to file sub/a.sav"},
        {true, "sub\\b.sav", "In secure mode you cannot save game to file sub\\b.sav"},
        {false, "sub\\c.sav", ""},
        {false, "missing\\d.sav", "Failed to save game to file missing\\d.sav"},
        {false, "", "Failed to save game to file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        errors.clear();
        World().secureMode = c.secure;
        Game_Save(c.file);
        std::string host = c.file;
        std::replace(host.begin(), host.end(), '\\', '/');
        if (c.message.empty()) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(FileBytes(host), StateBytes());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(EndsWith(errors[0], c.message)) << errors[0];
            EXPECT_FALSE(!host.empty() && std::filesystem::exists(host));
        }
    }
    Run_GameEnd();
}

TEST_F(SaveGame, DamagedForeignAndTruncatedFilesLeaveTheGameAsItWas) {
    BuildGame(2);
    ASSERT_TRUE(Start());
    Step(2);
    Game_Save("good.sav");
    const std::vector<uint8_t> good = FileBytes("good.sav");
    ASSERT_FALSE(good.empty());
    // A different state to keep.
    Code("score = 5; global.n = 8; instance_create(1, 2, mover)");
    Step();
    const std::vector<uint8_t> state = StateBytes();

    // Where the fields are: the fixed head, the globals, the room table, room 0's record.
    CStream globals;
    WriteGlobals(globals);
    const size_t roomCount = 44 + globals.Size();
    const size_t record = roomCount + 8;
    CStream head;
    World().rooms[0]->WriteHead(head);
    const size_t layerCount = record + 4 + head.Size();
    const size_t activeCount = layerCount + 4 + 8 * 80 + 4 + 4 + 8 * 64;
    ASSERT_EQ(good[activeCount], 2);

    const std::string failed = "Failed to load game from file bad";
    struct Case {
        const char* what;
        size_t at; // where an integer goes; SIZE_MAX: `bytes` replaces the file
        int32_t value;
        std::string message;
    };
    const Case cases[] = {
        {"other version", 0, 541, "Cannot load game saved with other version."},
        {"other game", 4, 4243, "This is a save file for a different game!"},
        {"room beyond the table", 8, 2, failed},
        {"negative room", 8, -1, failed},
        {"room never entered", 8, 1, failed},
        {"globals version", 44, 701, failed},
        {"huge global count", 52, 0x7fffffff, failed},
        {"huge room count", roomCount, 0x7fffffff, failed},
        {"negative room count", roomCount, -5, failed},
        {"room slot emptied", roomCount + 4, 0, failed},
        {"room record version", record, 541, failed},
        {"huge caption", record + 4, 0x7ffffff0, failed},
        {"seven layers", layerCount, 7, failed},
        {"huge instance count", activeCount, 100000000, failed},
        {"negative instance count", activeCount, -1, failed},
    };
    // A new name for each file: rewriting one in place makes the file system flush it.
    int files = 0;
    auto check = [&](const std::vector<uint8_t>& bytes, const std::string& message) {
        const std::string name = "bad" + std::to_string(++files) + ".sav";
        WriteBytes(name, bytes);
        errors.clear();
        Game_Load(name);
        EXPECT_EQ(StateBytes(), state);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(EndsWith(errors[0],
                             message == failed ? failed + std::to_string(files) + ".sav" : message))
            << errors[0];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, c.at, c.value);
        check(bytes, c.message);
    }
    {
        SCOPED_TRACE("a byte after the end");
        std::vector<uint8_t> bytes = good;
        bytes.push_back(0);
        check(bytes, failed);
    }
    // Cut anywhere, the file reads as damaged: every cut in the head and the globals, then
    // cuts spread over the rest and the last bytes.
    std::vector<size_t> cuts;
    for (size_t n = 0; n < good.size(); n += n < record + 8 ? 1 : 97) cuts.push_back(n);
    for (size_t n = good.size() - 9; n < good.size(); ++n) cuts.push_back(n);
    for (size_t n : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        CStream s(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)));
        RSavedGame saved;
        EXPECT_EQ(SaveGame_Read(s, game.gameId, saved), ESaveRead::Damaged);
    }
    check(std::vector<uint8_t>(good.begin(), good.end() - 1), failed);
    check({}, failed);
    // A file that is not there: nothing happens.
    errors.clear();
    Game_Load("nothing.sav");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(StateBytes(), state);
    // The good file still loads.
    Game_Load("good.sav");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(StateBytes(), good);
    Run_GameEnd();
}

// A child saves over and over, each time with a higher score, and is killed at a random
// moment; whatever it left must load, and never with a lower score than the last load had.
TEST_F(SaveGame, ASaveKilledAtAnyMomentNeverCostsThePreviousOne) {
    BuildGame(300);
    ASSERT_TRUE(Start());
    Code("with (all) { big[40] = \"padding\" }");
    Game_Save("kill.sav");
    ASSERT_TRUE(errors.empty());
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delay(0, 4000);
    int32_t last = World().score;
    for (int round = 0; round < 10; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < 100000; ++i) {
                ++World().score;
                Game_Save("kill.sav");
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        CStream s;
        ASSERT_TRUE(s.LoadFromFile("kill.sav"));
        RSavedGame saved;
        ASSERT_EQ(SaveGame_Read(s, game.gameId, saved), ESaveRead::Ok) << "round " << round;
        EXPECT_GE(saved.score, last);
        Game_Load("kill.sav");
        ASSERT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(World().score, saved.score);
        last = saved.score;
    }
    Run_GameEnd();
}

} // namespace
