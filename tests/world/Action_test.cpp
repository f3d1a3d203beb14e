// Preparing actions and running action lists: questions, blocks, else, repeat, exit,
// applies-to, relative, and the messages of compile errors.
#include "World_Fixture.h"

#include "data/Action_Class.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

// If s is shorter than prefix, compare sees the whole of s and it differs, so the answer is false.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

CAction Code(const std::string& code) {
    return CreateCodeAction(code);
}
CAction Say(const std::string& s) {
    // s is pasted into a string literal, so it must not contain a double quote.
    return Code("global.trace += \"" + s + "\"");
}
// A question answered by code; `not` inverts it.
CAction Question(const std::string& expr, bool invert = false) {
    CAction a = Code("return " + expr);
    a.isQuestion = true;
    a.invert = invert;
    return a;
}
// The tests use kind 1 as begin, 2 as end, 3 as else, 4 as exit and 5 as repeat.
CAction Kind(int kind) {
    CAction a;
    a.kind = kind;
    return a;
}
CAction Repeat(const std::string& count) {
    CAction a = Kind(5);
    a.argumentCount = 1;
    a.argumentKinds[0] = 0;
    // The count is expression text evaluated when the list runs, so "1 + 1" repeats twice.
    a.argumentTexts[0] = count;
    return a;
}

class Actions : public WorldTest {
  protected:
    // Each call adds a new object, named after the current object count so names stay unique. It
    // starts the game again, places one instance and performs its user event 0.
    std::string RunList(std::vector<CAction> list) {
        const int obj = AddObject("obj" + std::to_string(game.objects.Count()));
        for (CAction& a : list) AddAction(obj, kEvOther, kOtherUser0, a);
        Start();
        CInstance* inst = Place(obj);
        Event_Perform(inst, inst, kEvOther, kOtherUser0);
        return Trace();
    }
};

TEST_F(Actions, QuestionsBlocksElseRepeatAndExit) {
    const CAction begin = Kind(1), end = Kind(2), otherwise = Kind(3), exit = Kind(4);
    struct Case {
        std::vector<CAction> list;
        // A true question runs the next action, a false one skips it, and a string answer counts
        // as false. A repeat with zero or a negative count skips its statement. A repeated
        // question repeats together with its statement.
        const char* trace;
    } cases[] = {
        {{Question("1"), Say("a"), Say("b")}, "ab"},
        {{Question("0"), Say("a"), Say("b")}, "b"},
        {{Question("0", true), Say("a")}, "a"},
        {{Question("\"1\"")}, ""},
        {{Question("0"), Say("a"), otherwise, Say("b"), Say("c")}, "bc"},
        {{Question("1"), Say("a"), otherwise, Say("b"), Say("c")}, "ac"},
        {{Question("1"), begin, Say("a"), Say("b"), end, otherwise, begin, Say("c"), end, Say("d")},
         "abd"},
        {{Question("0"), begin, Say("a"), Say("b"), end, otherwise, begin, Say("c"), end, Say("d")},
         "cd"},
        // The skipped inner question takes its statement along; the else then belongs to the
        // outer question.
        {{Question("0"), Question("1"), Say("a"), otherwise, Say("b"), Say("c")}, "bc"},
        {{Question("1"), Question("0"), Say("a"), otherwise, Say("b"), Say("c")}, "bc"},
        {{Repeat("3"), begin, Say("a"), Say("b"), end, Say("c")}, "abababc"},
        {{Repeat("1 + 1"), Say("a"), Say("b")}, "aab"},
        {{Repeat("0"), begin, Say("a"), end, Say("c")}, "c"},
        {{Repeat("-2"), Say("a"), Say("c")}, "c"},
        {{Repeat("2"), Question("1"), Say("a"), Say("c")}, "aac"},
        {{Say("a"), exit, Say("b")}, "a"},
        {{begin, Say("a"), exit, Say("b"), end, Say("c")}, "a"},
        {{Repeat("3"), begin, Say("a"), exit, end, Say("c")}, "a"},
        // An else or end reached on its own does nothing.
        {{otherwise, Say("a"), end, Say("b")}, "ab"},
        // A block without its end runs to the end of the list.
        {{begin, Say("a"), Say("b")}, "ab"},
    };
    // Each row builds its own object, so rows do not share actions.
    for (const Case& c : cases) EXPECT_EQ(RunList(c.list), c.trace);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Actions, RoomChangeEndsTheList) {
    // The room change ends the list right after its action, and pendingChange holds room 0.
    EXPECT_EQ(RunList({Say("a"), Code("room = 0"), Say("b")}), "a");
    EXPECT_EQ(World().pendingChange, 0);
    // pendingChange is cleared so that the second run starts with no change pending.
    World().pendingChange = kChangeNone;
    // A room change inside a repeated block ends the repeat and the list after the first "a".
    EXPECT_EQ(RunList({Repeat("3"), Kind(1), Say("a"), Code("room = 0"), Kind(2), Say("b")}), "a");
}

TEST_F(Actions, AppliesToOtherAndObjects) {
    const int target = AddObject("target");

    CAction toTargets = Code("global.trace += string(x) + string(other.x)");
    toTargets.hasTarget = true;
    toTargets.appliesTo = target;
    CAction toOther = Code("global.trace += \"o\" + string(x)");
    toOther.hasTarget = true;
    // Applies-to -2 makes the code run as the event's other instance.
    toOther.appliesTo = -2;
    CAction toMissing = Say("never");
    toMissing.hasTarget = true;
    // Object 40 does not exist, so this action runs for no instance and traces nothing.
    toMissing.appliesTo = 40;
    CAction askMissing = Question("0");
    askMissing.hasTarget = true;
    askMissing.appliesTo = 40;
    // A question applied to objects answers true only when every instance does.
    CAction askTargets = Question("x < 2");
    askTargets.hasTarget = true;
    askTargets.appliesTo = target;

    const int owner = AddObject("owner");
    for (const CAction& a : {toTargets, toOther, toMissing, askMissing})
        AddAction(owner, kEvOther, kOtherUser0, a);
    AddAction(owner, kEvOther, kOtherUser0, Say("Y"));
    // The missing-object question above answered true, since "Y" ran. Target x values 1 and 3 fail
    // x < 2, so "Z" is skipped.
    AddAction(owner, kEvOther, kOtherUser0, askTargets);
    AddAction(owner, kEvOther, kOtherUser0, Say("Z"));
    Start();
    Place(target, 1);
    Place(target, 2)->destroyed = true;
    Place(target, 3);
    CInstance* self = Place(owner, 7);
    CInstance* other = Place(owner, 9);
    // Self is at 7 and other at 9. The targets at 1 and 3 trace "19" and "39", and toOther traces
    // "o9".
    Event_Perform(self, other, kEvOther, kOtherUser0);
    // Each target sees the event's other instance as other; the destroyed one is skipped.
    EXPECT_EQ(Trace(), "1939o9Y");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Actions, RelativeFlagAndArguments) {
    const int obj = AddObject("obj");
    // A code action reads its arguments as argument0 ... and argument_relative.
    CAction withArgs;
    withArgs.executionType = 2;
    withArgs.code = "global.trace += string(argument0) + argument1 + string(argument_relative)";
    withArgs.mayBeRelative = true;
    // Only when mayBeRelative is set does relative reach argument_relative. The copy below traces
    // 0, giving "8s1" then "8s0" with x 4.
    withArgs.relative = true;
    withArgs.argumentCount = 2;
    withArgs.argumentKinds = {0, 1};
    withArgs.argumentTexts = {"x * 2", "s"};
    CAction notRelative = withArgs;
    notRelative.mayBeRelative = false;
    AddAction(obj, kEvOther, kOtherUser0, withArgs);
    AddAction(obj, kEvOther, kOtherUser0, notRelative);
    Start();
    CInstance* inst = Place(obj, 4);
    // Slot 0 is set to 77 so the check below can show the actions' argument0 did not replace the
    // caller's value.
    ArgumentSlots()[0] = RValue(77.0);
    Event_Perform(inst, inst, kEvOther, kOtherUser0);
    EXPECT_EQ(Trace(), "8s18s0");
    // The caller's argument slots come back.
    EXPECT_EQ(ArgumentSlots()[0].Real(), 77);
}

TEST_F(Actions, PreparationMakesCodeAndConstants) {
    CAction var;
    // A kind 6 action with texts "x" and "5" becomes "x += 5" when relative and "x = 5" otherwise.
    // From x 3 that gives 8, then 5.
    var.kind = 6;
    var.executionType = 2;
    var.relative = true;
    var.argumentCount = 2;
    var.argumentTexts = {"x", "5"};
    CAction set = var;
    set.relative = false;
    CAction args;
    args.executionType = 1;
    args.functionIndex = -1;
    args.argumentCount = 8; // only seven are passed
    args.argumentKinds = {0, 2, 2, 1, 15, 3, 2, 0};
    // Constant expressions are folded to values with no code, such as "3*4" to 12 and the quoted
    // one to "qr". The unbalanced "plain 'text" and "a b" stay text. "x + 1" keeps compiled code.
    args.argumentTexts = {"3*4", "'q' + \"r\"", "plain 'text", "a b", "x", "x + 1", "", "1"};
    const int obj = AddObject("obj");
    AddAction(obj, kEvOther, kOtherUser0, var);
    AddAction(obj, kEvOther, kOtherUser0, set);
    AddAction(obj, kEvOther, kOtherUser0, args);
    Start();
    CInstance* inst = Place(obj, 3);
    Event_Perform(inst, inst, kEvOther, kOtherUser0);
    EXPECT_EQ(inst->x, 5); // x += 5 then x = 5

    std::vector<CAction>& list = game.objects.Get(obj)->events[7][10].actions;
    ASSERT_TRUE(list[0].prepared && list[0].prepared->code);
    EXPECT_EQ(list[0].prepared->code->Text(), "x += 5");
    EXPECT_EQ(list[1].prepared->code->Text(), "x = 5");
    EXPECT_EQ(list[0].kind, 0);
    const RActionCode& p = *list[2].prepared;
    EXPECT_EQ(p.argumentCount, 7);
    EXPECT_EQ(p.codes[0], nullptr);
    EXPECT_EQ(p.values[0].Real(), 12);
    EXPECT_EQ(p.values[1].Str(), "qr"); // quoted: an expression, folded
    EXPECT_EQ(p.values[2].Str(), "plain 'text");
    EXPECT_EQ(p.values[3].Str(), "a b");
    EXPECT_EQ(p.values[4].Str(), "x");
    EXPECT_NE(p.codes[5], nullptr);
    EXPECT_EQ(p.values[6].Str(), "");
    // After preparing, the folded first argument has kind -1 and its text cleared, while the sixth
    // argument's kind becomes 0.
    EXPECT_EQ(list[2].argumentKinds[0], -1);
    EXPECT_EQ(list[2].argumentKinds[5], 0);
    EXPECT_TRUE(list[2].argumentTexts[0].empty());
}

TEST_F(Actions, CompileErrorsAreFatalWithTheEventHeader) {
    const int obj = AddObject("obj_bad");
    AddAction(obj, kEvCreate, 0, Say("a"));
    AddAction(obj, kEvCreate, 0, Code("x = "));
    CAction badArg;
    badArg.executionType = 1;
    badArg.argumentCount = 2;
    badArg.argumentTexts = {"1", "(("};
    const int obj2 = AddObject("obj_arg");
    AddAction(obj2, kEvAlarm, 3, badArg);
    Start();
    // Preparing stops at obj_bad's broken code action. Only one message appears, nothing for
    // obj_arg, and the game is set to abort.
    EXPECT_FALSE(Objects_PrepareActions());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(StartsWith(errors[0], "FATAL ERROR in|action number 2|of Create Event|for object "
                                      "obj_bad:||COMPILATION ERROR in code action|"))
        << errors[0];
    EXPECT_NE(errors[0].find("action|Error in code at line 1:"), std::string::npos);
    EXPECT_EQ(World().pendingChange, kChangeAbort);

    // The error state is reset so that the next preparation can report again.
    ResetErrorState();
    errors.clear();
    // eventAction is preset to 5 to check that Event_PrepareActions puts it back.
    ErrorContext().eventAction = 5;
    std::vector<CAction>& list = game.objects.Get(obj2)->events[2][3].actions;
    EXPECT_FALSE(Event_PrepareActions(game.objects.Get(obj2)->events[2][3], obj2, 2, 3));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(StartsWith(errors[0], "FATAL ERROR in|action number 1|of Alarm Event for alarm "
                                      "3|for object obj_arg:||COMPILATION ERROR in argument 1|"
                                      "Error in expression:(("))
        << errors[0];
    EXPECT_EQ(ErrorContext().eventAction, 5); // restored
    // The failed action keeps no prepared form.
    EXPECT_EQ(list[0].prepared, nullptr);
}

TEST_F(Actions, RunTimeErrorsAreReportedAndTheListGoesOn) {
    const int obj = AddObject("obj_run");
    AddAction(obj, kEvStep, kStepNormal, Say("a"));
    AddAction(obj, kEvStep, kStepNormal, Code("y = undefined_thing"));
    AddAction(obj, kEvStep, kStepNormal, Say("b"));
    Start();
    CInstance* inst = Place(obj);
    // A run-time error is reported without being fatal, so "b" still runs after the failing
    // action.
    Event_Perform(inst, inst, kEvStep, kStepNormal);
    EXPECT_EQ(Trace(), "ab");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(
        StartsWith(errors[0], "ERROR in|action number 2|of  Step Event|for object obj_run:||Err"))
        << errors[0];
}

TEST_F(Actions, DeepNestingIsAnErrorNotACrash) {
    std::vector<CAction> list;
    // 5000 nested questions pass the nesting limit. The list reports one error and runs none of
    // its actions.
    for (int i = 0; i < 5000; ++i) list.push_back(Question("1"));
    list.push_back(Say("a"));
    EXPECT_EQ(RunList(list), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Actions nested too deeply."), std::string::npos);
}

} // namespace

namespace {

TEST_F(Actions, LibraryInitCodeRunsForAZeroInstanceAndGoesOnAfterAFailure) {
    Start();
    // The "x = " string fails to compile and makes the result false, but the string after it still
    // runs. Its trace "000" shows x, visible and id all 0, while an empty list returns true.
    EXPECT_FALSE(RunLibraryInitCode({"global.trace += \"a\"", "", "x = ",
                                     "global.trace += string(x) + string(visible) + string(id)"}));
    EXPECT_EQ(Trace(), "a000");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(StartsWith(errors[0], "COMPILATION ERROR in library initialization code|Error in "
                                      "code at line 1:"))
        << errors[0];
    EXPECT_EQ(World().pendingChange, kChangeAbort);
    EXPECT_TRUE(RunLibraryInitCode({}));
}

} // namespace
