// Extension packages in a game's run: made with the writer's records and read back as the
// loader reads them, their constants and functions prepared, script files split at "#define",
// library functions called in the package's folder, initialisation and finalisation in order,
// calls from code and actions, and the failures with their messages.
#include "Run_Fixture.h"

#include "../fixtures/Scratch_Folder.h"

#include "data/Extension_Class.h"
#include "script/Code_Function.h"
#include "script/Extension_Main.h"
#include "world/Event_Action.h"
#include "world/Object_Lists.h"

#include <fstream>
#include <iterator>

using namespace quarrow;
using namespace quarrow::test;

namespace {

CExtensionFunction Function(const std::string& name, int id, int argCount,
                            const std::string& external = "") {
    CExtensionFunction f;
    f.name = name;
    f.externalName = external;
    f.callType = 12;
    f.id = id;
    f.argCount = argCount;
    f.argTypes.fill(2);
    return f;
}

CExtensionFile ScriptFile(const std::string& code, std::vector<CExtensionFunction> functions,
                          const std::string& init = "", const std::string& final = "") {
    CExtensionFile f;
    f.fileName = "code.qs";
    f.kind = kExtensionScript;
    f.initFunction = init;
    f.finalFunction = final;
    f.functions = std::move(functions);
    f.data.assign(code.begin(), code.end());
    return f;
}

class Extensions : public RunTest {
  protected:
    // The package through its stored form, as the loader reads and unpacks it.
    void AddPackage(const std::string& name, std::vector<CExtensionFile> files) {
        CExtensionPackage p;
        p.name = name;
        p.folderName = name;
        p.seed = 1234;
        p.files = std::move(files);
        CStream s;
        p.Write(s);
        s.Seek(0);
        CExtensionPackage read;
        ASSERT_TRUE(read.Read(s));
        ASSERT_TRUE(read.Unpack(tempFolder));
        game.extensions.push_back(std::move(read));
    }
    // An object placed in the first room, with a create event running `create`.
    void AddCreator(const std::string& create, const std::string& gameEnd = "") {
        const int obj = AddObject("creator");
        AddCode(obj, kEvCreate, 0, create);
        if (!gameEnd.empty()) AddCode(obj, kEvOther, kOtherGameEnd, gameEnd);
        PlaceIn(0, obj, 0, 0, 100001);
    }
};

TEST(ExtensionScripts, SplitAtDefineLines) {
    using Blocks = std::vector<std::pair<std::string, std::string>>;
    const std::pair<const char*, Blocks> cases[] = {
        {"#define a\r\nreturn 1\r\n#define b\r\nx = 2\r\nreturn x",
         {{"a", "return 1"}, {"b", "x = 2\r\nreturn x"}}},
        {"ignored\r\n#define  spaced \r\n\r\nline\r\n", {{"spaced", "\r\nline\r\n"}}},
        {"#define a\rone\rtwo", {{"a", "one\r\ntwo"}}},
        {"#define a\r\n#define b\r\nz", {{"a", ""}, {"b", "z"}}},
        {"no functions\r\nat all", {}},
        {" #define not_at_start\r\nx", {}},
    };
    for (const auto& [text, blocks] : cases) EXPECT_EQ(SplitExtensionScript(text), blocks) << text;
}

TEST_F(Extensions, InitialisationAndFinalisationRunInOrder) {
    AddTraceScript();
    AddPackage(
        "first",
        {ScriptFile("#define a_init\r\nt(\"[a init \" + string(ext_twice(21)) + "
                    "\"]\")\r\n#define a_final\r\nt(\"[a final]\")",
                    {Function("a_init", 0, 0), Function("a_final", 1, 0)}, "a_init", "a_final"),
         ScriptFile("#define b_init\r\nt(\"[b init]\")\r\n#define b_final\r\n"
                    "t(\"[b final]\")",
                    {Function("b_init", 2, 0), Function("b_final", 3, 0)}, "b_init", "b_final")});
    AddPackage("second", {ScriptFile("#define ext_twice\r\nreturn argument0 * 2",
                                     {Function("ext_twice", 4, 1)})});
    AddCreator("t(\"[create]\")", "t(\"[game end]\")");
    ASSERT_TRUE(Prepare());
    RunGame(3);
    EXPECT_EQ(Trace(), "[a init 42][b init][create][game end][a final][b final]");
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(Extensions, FunctionsAreCalledFromCodeAndActions) {
    AddTraceScript();
    AddPackage("pkg", {ScriptFile("#define ext_twice\r\nreturn argument0 * 2\r\n"
                                  "#define ext_args\r\nreturn string(argument0) + "
                                  "string(argument1) + string(argument2)\r\n"
                                  "#define note\r\nt(\"<\" + string(argument0) + \">\")",
                                  {Function("ext_twice", 0, 1), Function("ext_args", 1, -1),
                                   Function("ext_note", 7, 1, "note")})});
    const int obj = AddObject("caller");
    AddCode(obj, kEvCreate, 0,
            "argument0 = 5; t(string(ext_twice(4)) + ext_args(1, 2) + string(argument0))");
    CAction call;
    call.executionType = 1;
    call.functionIndex = kFirstExtensionFunction + 7;
    call.argumentCount = 1;
    call.argumentTexts[0] = "3 + 4";
    AddAction(obj, kEvCreate, 0, call);
    PlaceIn(0, obj, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(FindFunction("ext_note"), kFirstExtensionFunction + 7);
    EXPECT_EQ(DeclaredArgCount(kFirstExtensionFunction + 7), 1);
    EXPECT_EQ(DeclaredArgCount(kFirstExtensionFunction + 2), kNoSuchFunction);
    RunGame(1);
    EXPECT_EQ(Trace(), "81205<7>");
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(Extensions, AGameScriptHidesAFunctionOfTheSameName) {
    AddTraceScript();
    AddPackage("pkg", {ScriptFile("#define ext_twice\r\nreturn argument0 * 2",
                                  {Function("ext_twice", 0, 1)})});
    auto s = std::make_unique<CScript>();
    s->text = "return \"script\"";
    game.scripts.Append(std::move(s), "ext_twice");
    AddCreator("t(ext_twice(1))");
    ASSERT_TRUE(Prepare());
    RunGame(1);
    EXPECT_EQ(Trace(), "script");
}

TEST_F(Extensions, LibraryFunctionsRunFromThePackagesFolder) {
    ScratchFolder temp;
    tempFolder = temp.Path().string();
    std::ifstream in(QUARROW_TEST_NATIVE, std::ios::binary);
    CExtensionFile library;
    library.fileName = "native.dll";
    library.kind = kExtensionLibrary;
    library.data.assign(std::istreambuf_iterator<char>(in), {});
    library.functions = {Function("ext_weighted", 0, 16, "quarrow_test_weighted16"),
                         Function("ext_greet", 1, 1, "quarrow_test_greet"),
                         Function("ext_missing", 2, 0, "no_such_entry")};
    library.functions[1].argTypes[0] = 1;
    library.functions[1].resultType = 1;
    library.functions[1].callType = 11;
    AddTraceScript();
    AddPackage("natives", {library});
    ASSERT_TRUE(std::filesystem::exists(temp.Path() / "natives" / "native.dll"));
    AddCreator("t(string(ext_weighted(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100)) + "
               "ext_greet(\"Bo\") + string(ext_missing()))");
    ASSERT_TRUE(Prepare());
    RunGame(1);
    EXPECT_EQ(Trace(), "1720Hello, Bo!0"); // 1 + 2 + ... + 15, and 16 × 100
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(Extensions, FailuresWithTheirMessages) {
    struct Case {
        const char* what;
        std::vector<CExtensionFile> files;
        bool secure;
        bool prepared;
        std::vector<std::string> errors;
        std::string trace;
    };
    const Case cases[] = {
        {"missing initialisation function",
         {ScriptFile("#define f\r\nt(\"f\")", {Function("f", 0, 0)}, "absent", "f")},
         false,
         true,
         {"Could not locate initialization function absent"},
         "f"},
        {"missing finalisation function",
         {ScriptFile("#define f\r\nt(\"f\")", {Function("f", 0, 0)}, "f", "gone")},
         false,
         true,
         {"Could not locate finalization function gone"},
         "f[create]"},
        {"failing initialisation stops the rest",
         {ScriptFile("#define f\r\nx = undefined_here", {Function("f", 0, 0)}, "f"),
          ScriptFile("#define g\r\nt(\"g\")", {Function("g", 1, 0)}, "g")},
         false,
         true,
         {"In extension function f:|Error in code at line 1:|   x = undefined_here|      "
          "^|at position 5: Unknown variable undefined_here"},
         ""},
        {"secure mode",
         {ScriptFile("#define f\r\nt(\"f\")", {Function("f", 0, 0)}, "f", "f")},
         true,
         true,
         {"In secure mode you cannot use extension packages.",
          "In secure mode you cannot use extension packages."},
         ""},
        {"code that does not compile",
         {ScriptFile("#define f\r\nreturn (", {Function("f", 0, 0)})},
         false,
         false,
         {"COMPILATION ERROR in extension package pkg|Error in code at line 1:|   return (|   "
          "      ^|at position 8: Unexpected symbol in expression."},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();
        game = CGameData();
        game.rooms.Append(std::make_unique<CRoom>(), "room0");
        game.roomOrder = {0};
        errors.clear();
        messages.clear();
        ResetErrorState();
        AddTraceScript();
        AddPackage("pkg", c.files);
        AddCreator("t(\"[create]\")");
        ASSERT_EQ(Prepare(), c.prepared);
        if (!c.prepared) {
            EXPECT_EQ(messages, std::vector<std::string>{"Failed to prepare extension packages."});
        } else {
            script->externals.secure = c.secure;
            RunGame(2);
            EXPECT_EQ(Trace(), c.trace);
        }
        EXPECT_EQ(errors, c.errors);
        script->externals.secure = false;
    }
}

TEST_F(Extensions, SecureModeRefusesCalls) {
    AddTraceScript();
    AddPackage("pkg", {ScriptFile("#define ext_one\r\nreturn 1", {Function("ext_one", 0, 0)})});
    AddCreator("t(string(ext_one()))");
    ASSERT_TRUE(Prepare());
    script->externals.secure = true;
    RunGame(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("In secure mode you cannot use extension packages."),
              std::string::npos)
        << errors[0];
}

} // namespace
