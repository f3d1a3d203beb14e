// The script state: what one state holds is gone with it, so that two runs one after the
// other, or a run inside a test of another, share nothing.
#include "Script_TestHost.h"

#include "script/Code_Function.h"
#include "script/Code_Phase2.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Registered as st_seven; it ignores its instances and arguments and always gives 7.
void Seven(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.SetReal(7);
}

// Runs the text with self as both self and other, and returns "compile: " or "error: " with the
// message, or else the formatted result.
std::string RunCode(CInstance* self, const std::string& text) {
    std::string error;
    auto code = CompileCode(text, false, &error);
    if (!code) return "compile: " + Flat(error);
    RValue result;
    if (!Execute(*code, self, self, result)) return "error: " + Flat(LastCodeError());
    return FormatValue(result);
}

// Leaves a mark on every part of the current state, through the language where it can.
void Use(TestHost& host, CInstance* self) {
    // A fresh state has no host (see the checks in the test below), so code cannot run against
    // instances until one is set.
    SetInstanceHost(&host);
    RegisterFunction("st_seven", Seven, 0);
    AddScript(std::make_unique<CScript>("st_script", "return argument0 * 2"));
    // The script has to be compiled after it is added and before any code calls it.
    ASSERT_TRUE(CompileScripts());
    AddConstant("st_constant", RValue(3.0));
    // The lookup writes 42 for any name but reports a match only for st_resource.
    SetResourceNameLookup([](std::string_view name, double& v) {
        v = 42;
        return name == "st_resource";
    });
    ErrorSettings().displayErrors = false;
    ErrorContext().eventAction = 4;
    DebugMessageHook() = [](const std::string&) {};
    SetTreatUninitializedAsZero(true);
    SetLoopBudget(1000);
    ArgumentRelative() = true;
    SetRandomSeed(1234);
    // st_h gets 7 + 3 = 10; st_resource resolves to 42, and st_script doubles it to 84.
    EXPECT_EQ(RunCode(self, "globalvar st_g; st_g = 5; global.st_h = st_seven() + st_constant;"
                            "argument3 = 'kept'; return st_script(st_resource)"),
              "84");
    // Only SetTreatUninitializedAsZero(true) above turns this from an error into 0.
    EXPECT_EQ(RunCode(self, "return st_unknown_variable"), "0"); // read as 0 by the setting
    ShowError("st failure", true);
    // Its result is not checked; the three checks that follow only need the error, abort and
    // record flags to be set by this point.
    RunCode(self, "return 1 div 0");
    EXPECT_TRUE(ErrorOccurred());
    EXPECT_TRUE(Aborting());
    EXPECT_TRUE(ErrorRecorded());
}

TEST(ScriptState, TwoStatesOneAfterTheOtherShareNothing) {
    int32_t firstNewName = -1;
    int functionCount = -1;
    uint32_t seedAfterDraw = 0;
    // The second run compares against values the first run recorded, so any state left behind by
    // the first would show up as a difference.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // No state exists between runs, so destroying a CScriptState must also clear the current
        // one.
        ASSERT_FALSE(HasScriptState());
        CScriptState state(LanguageFunctions());
        ASSERT_TRUE(HasScriptState());
        TestHost host;
        CInstance* self = host.Add(0);

        // A fresh state: the same as the first one was before it was used.
        EXPECT_EQ(InstanceHost(), nullptr);
        EXPECT_EQ(ScriptCount(), 0);
        EXPECT_EQ(FindFunction("st_seven"), -1);
        EXPECT_EQ(ScriptIndex("st_script"), -1);
        RValue v;
        EXPECT_FALSE(FindConstant("st_constant", v));
        EXPECT_TRUE(FindConstant("c_red", v)); // the built-in constants are there
        EXPECT_EQ(ConstantCount(), int(BuiltInConstants().size()));
        EXPECT_EQ(GlobalVariables().Count(), 0);
        EXPECT_FALSE(ErrorOccurred());
        EXPECT_FALSE(Aborting());
        EXPECT_FALSE(ErrorRecorded());
        EXPECT_EQ(ErrorLast(), "");
        EXPECT_EQ(LastCodeError(), "");
        EXPECT_TRUE(ErrorSettings().displayErrors);
        EXPECT_EQ(ErrorContext().eventAction, 0);
        EXPECT_FALSE(ErrorHooks().show);
        EXPECT_FALSE(DebugMessageHook());
        EXPECT_FALSE(TreatUninitializedAsZero());
        EXPECT_FALSE(ArgumentRelative());
        EXPECT_EQ(RandomSeed(), 0u);
        for (int i = 0; i < kMaxArguments; ++i) EXPECT_EQ(FormatValue(ArgumentSlots()[i]), "0");
        // Names, the registry and the generator give the same as in the first run.
        if (run == 0) {
            // The id given to a name unseen so far, the registry size and the seed after one draw
            // must come out the same in a fresh state.
            firstNewName = IdOfName("st_new_name");
            functionCount = FunctionCount();
            RandomReal();
            seedAfterDraw = RandomSeed();
        } else {
            EXPECT_EQ(IdOfName("st_new_name"), firstNewName);
            EXPECT_EQ(FunctionCount(), functionCount);
            RandomReal();
            EXPECT_EQ(RandomSeed(), seedAfterDraw);
        }
        SetRandomSeed(0);

        Use(host, self);
        SetInstanceHost(&host);
        // The only function Use adds is st_seven.
        EXPECT_EQ(FunctionCount(), functionCount + 1);
        EXPECT_NE(GlobalVariables().Count(), 0);
    }
    EXPECT_FALSE(HasScriptState());
}

TEST(ScriptState, InnerStateLeavesTheOuterOneAsItWas) {
    CScriptState outer(LanguageFunctions());
    TestHost host;
    CInstance* self = host.Add(0);
    SetInstanceHost(&host);
    EXPECT_EQ(RunCode(self, "global.st_outer = 1; return 2"), "2");
    {
        // The inner state becomes the current one, so it sees neither the outer globals nor the
        // outer host.
        CScriptState inner(LanguageFunctions());
        TestHost innerHost;
        CInstance* innerSelf = innerHost.Add(0);
        SetInstanceHost(&innerHost);
        const std::string r = RunCode(innerSelf, "return global.st_outer");
        EXPECT_NE(r.find("Unknown variable st_outer"), std::string::npos) << r;
        EXPECT_TRUE(ErrorRecorded());
    }
    // When the inner state is destroyed, the outer state is current again, with its host and its
    // error flags as they were.
    EXPECT_EQ(&ScriptState(), &outer);
    EXPECT_EQ(InstanceHost(), &host);
    EXPECT_FALSE(ErrorRecorded());
    // The global set before the inner state existed is still there.
    EXPECT_EQ(RunCode(self, "return global.st_outer"), "1");
}

} // namespace
