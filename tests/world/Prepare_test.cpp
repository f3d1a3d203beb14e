// The preparation phase: its steps in order with their progress texts, the failure of each
// step with its messages, constants and resource names, and the export and removal of
// included files.
#include "Run_Fixture.h"

#include "script/Code_Error.h"
#include "script/Constant_Main.h"
#include "system/DataNew_Main.h"
#include "system/System_State.h"
#include "world/Event_Action.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quarrow;
using namespace quarrow::test;

namespace {

// Fixture for tests that call Prepare more than once in one test; Fresh rebuilds the game between
// table cases so a fault built for one case cannot reach the next.
class Preparing : public RunTest {
  protected:
    // A new game of one room; the world lets go of the old one first.
    void Fresh() {
        world.reset();
        game = CGameData();
        game.rooms.Append(std::make_unique<CRoom>(), "room0");
        // The one appended room gets index 0, so the room order holds just that room.
        game.roomOrder = {0};
        // Messages, progress texts and errors are cleared here so each case can compare whole
        // vectors, not only what it added.
        messages.clear();
        progress.clear();
        errors.clear();
        ResetErrorState();
    }
};

// With the fixture's default game every step passes, so the progress texts list the whole phase in
// order, each with its percentage, ending at "100 Ready"; no messages are produced.
TEST_F(Preparing, StepsInOrder) {
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(progress,
              (std::vector<std::string>{
                  "50 Extracting included files", "55 Preparing extension pacakges",
                  "60 Preparing constants", "61 Preparing triggers", "62 Compiling scripts",
                  "70 Compiling time line actions", "72 Compiling object actions",
                  "80 Preparing sounds", "90 Preparing graphics", "100 Ready"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Preparing, FailingGraphicsEndsThePhaseWithoutAMessageOfItsOwn) {
    // The graphics step is swapped for a stub that fails, so the failure comes from the last step
    // before "Ready".
    graphicsStep = [] { return false; };
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(progress.back(), "90 Preparing graphics");
    // No other step fails like this: each one below adds a summary message, and the graphics step
    // adds none.
    EXPECT_TRUE(messages.empty());
}

// Each case builds one fault into a fresh one-room game. It checks the exact message list, the
// progress text of the step that stopped the phase, and, when given, how the first reported error
// starts.
TEST_F(Preparing, EachFailingStepStopsWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(CGameData&)> make;
        std::vector<std::string> messages;
        const char* lastStep;
        const char* shownError; // the start of the error shown first, if any
    };
    // An extension constant whose name starts with a digit fails in the extension step, so the
    // constants step never starts.
    auto badExtensionConstant = [](CGameData& g) {
        CExtensionPackage p;
        p.files.emplace_back();
        p.files[0].constants.push_back(CExtensionConstant{"1bad", "1"});
        g.extensions.push_back(p);
    };
    auto code = [](const char* text) { return CreateCodeAction(text); };
    const Case cases[] = {
        {"extension constant",
         badExtensionConstant,
         {"Constant name 1bad  is not valid.", "Failed to prepare extension packages."},
         "55 Preparing extension pacakges",
         nullptr},
        {"game constant",
         [](CGameData& g) {
             // The name padded with spaces passes; the value "(" is an unfinished expression, so
             // the value check fails.
             g.constants.push_back(CConstant{" c ", "("});
         },
         {"Value for constant c  is not valid.", "Failed to define the constants."},
         "60 Preparing constants",
         nullptr},
        {"trigger",
         [](CGameData& g) {
             auto t = std::make_unique<CTrigger>();
             t->name = "tr";
             // A condition of just "if" does not compile. The error names the trigger, with its
             // parts separated by "|", and the summary message follows.
             t->condition = "if";
             g.triggers.push_back(std::move(t));
         },
         {"Failed to prepare triggers."},
         "61 Preparing triggers",
         "COMPILATION ERROR in condition of trigger tr|"},
        {"script",
         [](CGameData& g) {
             auto s = std::make_unique<CScript>();
             // The same unfinished expression in a script gives only the summary message; the case
             // checks no error text.
             s->text = "x = (";
             g.scripts.Append(std::move(s), "scr");
         },
         {"Failed to compile the scripts."},
         "62 Compiling scripts",
         nullptr},
        {"time line",
         [&](CGameData& g) {
             auto t = std::make_unique<CTimeLine>();
             t->moments.emplace_back();
             // One code action in moment 0. The error counts actions from 1 and moments by their
             // time step, as "action number 1" and "at time step 0".
             t->moments[0].event.actions.push_back(code("x = ("));
             g.timelines.Append(std::move(t), "tl");
         },
         {"Failed to compile the actions in the time lines."},
         "70 Compiling time line actions",
         "FATAL ERROR in|action number 1|at time step 0|of time line tl:||COMPILATION ERROR in "
         "code action|"},
        {"object",
         [&](CGameData& g) {
             auto o = std::make_unique<CObject>();
             // A failing normal step action of an object: the error names the event and then the
             // object.
             o->GetEvent(kEvStep, kStepNormal)->actions.push_back(code("x = ("));
             g.objects.Append(std::move(o), "obj");
         },
         {"Failed to compile the actions in the objects."},
         "72 Compiling object actions",
         "FATAL ERROR in|action number 1|of  Step Event|for object obj:||COMPILATION ERROR in "
         "code action|"},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case name, since all cases share one test.
        SCOPED_TRACE(c.what);
        // Fresh comes before make, so each case starts from one clean room and adds only its own
        // fault.
        Fresh();
        c.make(game);
        EXPECT_FALSE(Prepare());
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(progress.back(), c.lastStep);
        if (c.shownError) {
            ASSERT_FALSE(errors.empty());
            // rfind with position 0 matches only at the start, so this is a prefix test; the whole
            // error is printed on failure.
            EXPECT_EQ(errors[0].rfind(c.shownError, 0), 0u) << errors[0];
        }
    }
}

TEST_F(Preparing, ConstantsSeeResourcesTriggersAndEarlierConstants) {
    // The objects take indexes 0 and 1, so obj_second stands for 1; the trigger is the first one,
    // so trg_const stands for 0.
    AddObject("obj_first");
    AddObject("obj_second");
    AddTrigger("trg", "return 0", 0, "trg_const");
    CExtensionPackage p;
    p.files.emplace_back();
    p.files[0].constants.push_back(CExtensionConstant{"shadowed", "1"});
    p.files[0].constants.push_back(CExtensionConstant{"from_ext", "40"});
    game.extensions.push_back(p);
    // This game constant has the same name as the extension constant, and its value 2 is the one
    // the sum sees.
    game.constants.push_back(CConstant{"shadowed", "2"});
    // Worked: from_ext 40 + obj_second 1 + trg_const 0 + shadowed 2 (the game value, not the
    // extension's 1) gives 43.
    game.constants.push_back(CConstant{"sum", "from_ext + obj_second + trg_const + shadowed"});
    // The name is unknown only when the value runs, so preparation still succeeds.
    game.constants.push_back(CConstant{"broken", "undefined_at_run"});
    ASSERT_TRUE(Prepare());
    RValue v;
    ASSERT_TRUE(FindConstant("sum", v));
    EXPECT_EQ(v.Real(), 40 + 1 + 0 + 2);
    // A value whose run fails is the string "ERROR", without a message.
    ASSERT_TRUE(FindConstant("broken", v));
    EXPECT_EQ(v.Str(), "ERROR");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Preparing, TimeLineMomentsAreOrderedByTime) {
    // Moments are given out of order, with step 9 twice and empty code in two of them; preparation
    // keeps all four.
    AddTimeLine("tl", {{9, ""}, {2, "a = 1"}, {9, "b = 1"}, {0, ""}});
    ASSERT_TRUE(Prepare());
    const CTimeLine& t = *game.timelines.Get(0);
    std::vector<int> steps;
    for (const RMoment& m : t.moments) steps.push_back(m.step);
    // Sorted ascending, with both moments at step 9 kept.
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 9, 9}));
}

// ---- included files ----

class IncludedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep concurrent processes and tests out of each other's
        // folders.
        base = fs::temp_directory_path() /
               ("quarrow_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run are removed before the folders are made.
        fs::remove_all(base);
        fs::create_directories(base / "game");
        fs::create_directories(base / "temp");
        previous = fs::current_path();
        // Game-folder exports are expected under base/game, so the working directory moves there;
        // the old one is kept so TearDown can step out before it deletes the tree.
        fs::current_path(base / "game");
        context.tempFolder = (base / "temp").string();
        // Collects every report so tests can compare them in order.
        context.report = [this](const std::string& m) { reports.push_back(m); };
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(base);
    }

    // A data file with its data held, not freed after export and removed at game end; each test
    // changes only the fields it checks.
    static CDataFile File(const std::string& name, int mode, const std::string& data = "new") {
        CDataFile f;
        f.fileName = name;
        f.stored = true;
        f.dataPresent = true;
        f.data.assign(data.begin(), data.end());
        f.exportMode = mode;
        f.freeAfterExport = false;
        f.removeAtGameEnd = true;
        return f;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const fs::path& p, const std::string& text) {
        // The temporary stream writes and closes at the end of this statement.
        std::ofstream(p, std::ios::binary) << text;
    }

    // base is the per-test temporary root; previous is the working directory before SetUp.
    fs::path base, previous;
    // Keeps which files the test's exports created; its end forgets them.
    CSystem system;
    RDataFileContext context;
    std::vector<std::string> reports;
};

// The files cover four cases: new, already present with overwrite off, already present with
// overwrite on, and not removed at game end.
TEST_F(IncludedFiles, OnlyFilesThisRunCreatedAreRemoved) {
    Write(base / "game" / "kept.txt", "mine");
    Write(base / "game" / "overwritten.txt", "mine");
    std::vector<CDataFile> files = {
        File("created.txt", kExportGameFolder), File("kept.txt", kExportGameFolder),
        File("overwritten.txt", kExportGameFolder), File("stays.txt", kExportGameFolder)};
    // Only this file may replace the copy already on disk.
    files[2].overwrite = true;
    // This file is written but must survive removal.
    files[3].removeAtGameEnd = false;
    DataFiles_ExportAll(files, context);
    EXPECT_EQ(Read(base / "game" / "created.txt"), "new");
    EXPECT_EQ(Read(base / "game" / "kept.txt"), "mine"); // overwrite off
    EXPECT_EQ(Read(base / "game" / "overwritten.txt"), "new");
    DataFiles_RemoveAll(files, context);
    // Only the file this export created is gone.
    EXPECT_FALSE(fs::exists(base / "game" / "created.txt"));
    // Files that were there before the game stay, also the one the export overwrote.
    EXPECT_EQ(Read(base / "game" / "kept.txt"), "mine");
    EXPECT_TRUE(fs::exists(base / "game" / "overwritten.txt"));
    EXPECT_TRUE(fs::exists(base / "game" / "stays.txt"));
    // No report is made for any of these cases.
    EXPECT_TRUE(reports.empty());
}

TEST_F(IncludedFiles, RemovalFindsTheFileAfterTheWorkingDirectoryChanged) {
    std::vector<CDataFile> files = {File("a.txt", kExportGameFolder)};
    DataFiles_ExportAll(files, context);
    fs::current_path(base);
    DataFiles_RemoveAll(files, context);
    EXPECT_FALSE(fs::exists(base / "game" / "a.txt"));
}

TEST_F(IncludedFiles, ModesAndFolders) {
    // The backslash in "sub\\g.txt" is read as a folder separator, so the file lands in
    // base/game/sub.
    std::vector<CDataFile> files = {File("t.txt", kExportTempFolder),
                                    File("sub\\g.txt", kExportGameFolder),
                                    File("f.txt", kExportGivenFolder), File("n.txt", kExportNone),
                                    File("nostore.txt", kExportGameFolder)};
    // A given folder is relative to the game folder; the test makes no "out" folder, so the export
    // has to create out/deeper.
    files[2].exportFolder = "out\\deeper";
    files[4].stored = false;
    // "sub" is made beforehand for the game-folder file with a subfolder.
    fs::create_directories(base / "game" / "sub");
    DataFiles_ExportAll(files, context);
    EXPECT_EQ(Read(base / "temp" / "t.txt"), "new");
    EXPECT_EQ(Read(base / "game" / "sub" / "g.txt"), "new");
    EXPECT_EQ(Read(base / "game" / "out" / "deeper" / "f.txt"), "new");
    // Export mode none writes nothing, and a file that is not stored writes nothing either.
    EXPECT_FALSE(fs::exists(base / "game" / "n.txt"));
    EXPECT_FALSE(fs::exists(base / "game" / "nostore.txt"));
    // An absolute folder on drive Z: is the host's root.
    CDataFile z = File("z.txt", kExportGivenFolder);
    z.exportFolder = "Z:" + (base / "zdir").string();
    // DataFile_Export handles a single file with the same rules as the batch call.
    DataFile_Export(z, context);
    EXPECT_EQ(Read(base / "zdir" / "z.txt"), "new");
}

TEST_F(IncludedFiles, NamesThatWouldLeaveTheirFolderAreNotWritten) {
    // Names climbing out with "..", in either separator style, absolute names and names with a
    // drive are all skipped; nothing lands in either folder or above them.
    std::vector<CDataFile> files = {
        File("..\\escape.txt", kExportGameFolder), File("../escape2.txt", kExportTempFolder),
        File("/abs.txt", kExportGameFolder), File("C:\\drive.txt", kExportGameFolder)};
    DataFiles_ExportAll(files, context);
    EXPECT_FALSE(fs::exists(base / "escape.txt"));
    EXPECT_FALSE(fs::exists(base / "escape2.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    EXPECT_TRUE(fs::is_empty(base / "game"));
    EXPECT_TRUE(fs::is_empty(base / "temp"));
    // A folder on another drive does not exist here.
    CDataFile d = File("d.txt", kExportGivenFolder);
    d.exportFolder = "D:\\games";
    DataFile_Export(d, context);
    EXPECT_TRUE(fs::is_empty(base / "game"));
}

// With freeAfterExport the first export frees the data and clears stored, so a second export has
// nothing to write.
TEST_F(IncludedFiles, FreeAfterExportWritesOnce) {
    CDataFile f = File("once.txt", kExportGameFolder);
    f.freeAfterExport = true;
    DataFile_Export(f, context);
    EXPECT_FALSE(f.stored);
    EXPECT_TRUE(f.data.empty());
    // The file is deleted by hand, so its absence after the second export shows that nothing was
    // written again.
    fs::remove(base / "game" / "once.txt");
    DataFile_Export(f, context);
    EXPECT_FALSE(fs::exists(base / "game" / "once.txt"));
}

// Secure mode refuses a name with a subfolder and any given folder, reporting each in file order;
// a plain game-folder file is still written.
TEST_F(IncludedFiles, SecureModeRefusals) {
    context.secureMode = true;
    std::vector<CDataFile> files = {File("sub/x.txt", kExportGameFolder),
                                    File("y.txt", kExportGivenFolder),
                                    File("fine.txt", kExportGameFolder)};
    files[0].freeAfterExport = true;
    files[1].exportFolder = "out";
    fs::create_directories(base / "game" / "sub");
    DataFiles_ExportAll(files, context);
    EXPECT_EQ(reports,
              (std::vector<std::string>{
                  "In secure mode you cannot export a data file to sub/x.txt",
                  "In secure mode you cannot export a data file to an indicated directory."}));
    EXPECT_FALSE(fs::exists(base / "game" / "sub" / "x.txt"));
    EXPECT_FALSE(fs::exists(base / "game" / "out"));
    EXPECT_TRUE(files[0].stored); // the refusal skips freeing
    EXPECT_EQ(Read(base / "game" / "fine.txt"), "new");
    // Removal still works in secure mode: the allowed file is deleted.
    DataFiles_RemoveAll(files, context);
    EXPECT_FALSE(fs::exists(base / "game" / "fine.txt"));
}

} // namespace
