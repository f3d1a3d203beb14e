// Performing events: the event variables, event_inherited, user events, the per-instance
// loops and the bound on nested events.
#include "World_Fixture.h"

#include "data/Action_Class.h"
#include "data/TimeLine_Class.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

class Events : public WorldTest {};

TEST_F(Events, EventVariablesDescribeTheInnermostHandler) {
    const int base = AddObject("base");
    const int obj = AddObject("obj", -1, base);
    AddCode(base, kEvOther, kOtherUser0 + 2,
            "global.trace += string(event_type) + \"/\" + string(event_number) + \"/\" + "
            "string(event_object) + \"/\" + string(event_action) + \";\"");
    AddCode(obj, kEvStep, kStepEnd, "global.trace += \"x\"");
    AddCode(obj, kEvStep, kStepEnd,
            "event_user(2); global.trace += string(event_type) + \"/\" + string(event_number) + "
            "\"/\" + string(event_object) + \"/\" + string(event_action)");
    Start();
    CInstance* inst = Place(obj);
    Event_Perform(inst, inst, kEvStep, kStepEnd);
    // The user event is defined by the parent: event_object names it.
    EXPECT_EQ(Trace(), "x7/12/0/0;3/2/1/1");
    EXPECT_EQ(ErrorContext().eventType, 0);
    EXPECT_EQ(Event_Depth(), 0);
}

TEST_F(Events, InheritedRunsTheParentsHandlersInChainOrder) {
    const int grand = AddObject("grand");
    const int middle = AddObject("middle", -1, grand); // no create event of its own
    const int parent = AddObject("parent", -1, middle);
    const int child = AddObject("child", -1, parent);
    AddCode(grand, kEvCreate, 0, "global.trace += \"G\"; event_inherited(); global.trace += \"g\"");
    AddCode(parent, kEvCreate, 0,
            "global.trace += \"P\"; event_inherited(); global.trace += \"p\"");
    AddCode(child, kEvCreate, 0, "global.trace += \"C\"; event_inherited(); global.trace += \"c\"");
    Start();
    CInstance* inst = Place(child);
    Event_Perform(inst, inst, kEvCreate, 0);
    EXPECT_EQ(Trace(), "CPGgpc");
    // From a moment of a time line there is nothing to inherit.
    auto tl = std::make_unique<CTimeLine>();
    tl->moments.push_back(RMoment{4, {}});
    tl->moments[0].event.actions.push_back(
        CreateCodeAction("event_inherited(); global.trace += string(event_type)"));
    game.timelines.Append(std::move(tl), "tl");
    ClearTrace();
    Event_PerformMoment(inst, inst, 0, 0);
    Event_PerformMoment(inst, inst, 0, 1);
    Event_PerformMoment(inst, inst, 1, 0);
    EXPECT_EQ(Trace(), "100000");
}

TEST_F(Events, UserAndObjectEventsFromCode) {
    const int a = AddObject("a");
    const int b = AddObject("b");
    AddCode(a, kEvOther, kOtherUser0 + 2, "global.trace += \"u2\"");
    AddCode(b, kEvOther, kOtherUser0 + 2, "global.trace += \"b\" + string(other.id == id)");
    AddCode(a, kEvStep, kStepNormal,
            "event_user(2); event_perform(ev_other, ev_user2); event_perform_object(" +
                std::to_string(b) + ", 7, 12); event_user(100000000000)");
    Start();
    CInstance* inst = Place(a);
    Event_Perform(inst, inst, kEvStep, kStepNormal);
    EXPECT_EQ(Trace(), "u2u2b1");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Events, PerformAllVisitsLiveInstancesPresentAtTheStart) {
    const int obj = AddObject("obj");
    AddCode(obj, kEvOther, kOtherUser0,
            "global.trace += string(id - 100500) + \";\"; if (id == 100501) { instance_create(0, "
            "0, " +
                std::to_string(obj) + "); with (100503) instance_destroy() }");
    Start();
    Place(obj);
    Place(obj);
    Place(obj);
    Event_PerformAll(kEvOther, kOtherUser0);
    // The instance created inside is not visited; the one destroyed before its turn is skipped.
    EXPECT_EQ(Trace(), "1;2;");
    World().pendingChange = 3;
    ClearTrace();
    Event_PerformAll(kEvOther, kOtherUser0);
    EXPECT_EQ(Trace(), "");
}

TEST_F(Events, RunawayRecursionIsAFatalErrorAndEndsQuickly) {
    const int obj = AddObject("obj");
    // Two recursive calls per level: without a stop this would take 2^depth calls.
    AddCode(obj, kEvOther, kOtherUser0, "global.n += 1; event_user(0); event_user(0)");
    Start();
    SetGlobal(IdOfName("n"), 0, RValue(0.0));
    CInstance* inst = Place(obj);
    Event_Perform(inst, inst, kEvOther, kOtherUser0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("FATAL ERROR in|action number 1|of Other Event: User Defined 0"),
              std::string::npos);
    EXPECT_NE(errors[0].find("Events nested too deeply."), std::string::npos);
    EXPECT_EQ(World().pendingChange, kChangeAbort);
    RValue n;
    GetGlobal(IdOfName("n"), 0, n);
    EXPECT_LE(n.Real(), kMaxEventDepth);
    EXPECT_GT(n.Real(), 50);
    EXPECT_EQ(Event_Depth(), 0);
}

TEST_F(Events, RecursionThroughFunctionActionsIsBoundedToo) {
    const int obj = AddObject("obj");
    CAction call;
    call.executionType = 1;
    call.functionIndex = FindFunction("event_user");
    call.argumentCount = 1;
    call.argumentTexts[0] = "0";
    AddAction(obj, kEvOther, kOtherUser0, call);
    AddAction(obj, kEvOther, kOtherUser0, call);
    Start();
    CInstance* inst = Place(obj);
    Event_Perform(inst, inst, kEvOther, kOtherUser0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Events nested too deeply."), std::string::npos);
}

TEST_F(Events, AnEventThatChangesItsOwnListKeepsRunning) {
    const int obj = AddObject("obj");
    AddCode(obj, kEvOther, kOtherUser0, "global.trace += \"a\"; clear_own_event()");
    AddCode(obj, kEvOther, kOtherUser0, "global.trace += \"b\"");
    static int s_obj;
    s_obj = obj;
    static CGameData* s_game;
    s_game = &game;
    RegisterFunction(
        "clear_own_event",
        [](CInstance*, CInstance*, int, RValue&, RValue*) {
            // Grows the event list (moving the events) and empties this one.
            CObject* o = s_game->objects.Get(s_obj);
            o->GetEvent(kEvOther, 120);
            o->events[7][10].actions.clear();
        },
        0);
    Start();
    CInstance* inst = Place(obj);
    Event_Perform(inst, inst, kEvOther, kOtherUser0);
    EXPECT_EQ(Trace(), "a");
}

} // namespace
