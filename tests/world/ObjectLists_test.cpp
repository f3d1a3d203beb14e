// Event lookup through parents, the per-event object lists, the collision pairs and the
// event descriptions.
#include "World_Fixture.h"

#include "data/Trigger_Class.h"
#include "world/Event_Name.h"
#include "world/Object_Lists.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Fixture with no members of its own; every test builds its game through the WorldTest helpers and
// calls Start() before querying.
class ObjectLists : public WorldTest {};

// The child's own step event is empty, so lookup climbs the chain and stops at the nearest
// ancestor with code. Out-of-range queries report absence instead of failing.
TEST_F(ObjectLists, EventsAreFoundThroughTheParentChain) {
    const int grand = AddObject("grand");
    const int parent = AddObject("parent", -1, grand);
    const int child = AddObject("child", -1, parent);
    AddCode(grand, kEvStep, kStepNormal, "a = 1");
    AddCode(parent, kEvStep, kStepNormal, "a = 2");
    AddCode(grand, kEvAlarm, 4, "a = 3");
    game.objects.Get(child)->GetEvent(kEvStep, kStepNormal); // an empty event counts as absent
    Start();
    // parent's "a = 2" shadows grand's "a = 1": the first match going up from the child wins, so
    // an ancestor's code is never reached once a nearer one has it.
    RFoundEvent f = Object_FindEvent(child, kEvStep, kStepNormal);
    EXPECT_EQ(f.object, parent);
    f = Object_FindEvent(child, kEvAlarm, 4);
    EXPECT_EQ(f.object, grand);
    EXPECT_FALSE(Object_HasEvent(child, kEvAlarm, 3));
    // An event type equal to the count, a negative number and a nonexistent object index (42) each
    // give false.
    EXPECT_FALSE(Object_HasEvent(child, kEventTypeCount, 0));
    EXPECT_FALSE(Object_HasEvent(child, kEvStep, -1));
    EXPECT_FALSE(Object_HasEvent(42, kEvStep, kStepNormal));
    EXPECT_TRUE(Object_IsAncestor(child, grand));
    EXPECT_FALSE(Object_IsAncestor(grand, child));
    // Ancestry is strict: an object is not its own ancestor, and the relation only points upwards.
    EXPECT_FALSE(Object_IsAncestor(child, child));
}

// The own chain is searched completely for each ancestor of the other object in turn.
TEST_F(ObjectLists, CollisionWithAParentObjectServesItsChildren) {
    const int wallTop = AddObject("wall_top");
    const int wallMid = AddObject("wall_mid", -1, wallTop);
    const int wall = AddObject("wall", -1, wallMid);
    const int playerBase = AddObject("player_base");
    const int player = AddObject("player", -1, playerBase);
    AddCode(player, kEvCollision, wallTop, "a = 1");
    AddCode(playerBase, kEvCollision, wallMid, "a = 2");
    Start();
    // Trace: the other chain is wall, wall_mid, wall_top. For wall, neither player nor player_base
    // has a collision with it. For wall_mid, player has none but player_base does, so the result
    // is playerBase/wallMid. player's own wall_top event is never reached.
    RFoundEvent f = Object_FindEvent(player, kEvCollision, wall);
    EXPECT_EQ(f.object, playerBase);
    EXPECT_EQ(f.number, wallMid);
    // Against wall_top directly, the first step of the search already matches player's own event.
    f = Object_FindEvent(player, kEvCollision, wallTop);
    EXPECT_EQ(f.object, player);
    // wall's whole chain holds no collision code at all, so player's events give wall nothing.
    EXPECT_FALSE(Object_HasEvent(wall, kEvCollision, player));
    // Not for other event types.
    AddCode(player, kEvAlarm, 0, "a = 1");
    // Only collision numbers are resolved through ancestors; alarm 1 does not match the alarm 0
    // code.
    EXPECT_FALSE(Object_HasEvent(player, kEvAlarm, 1));
}

TEST_F(ObjectLists, PerEventListsHoldObjectsThatHaveOrInheritTheEvent) {
    const int base = AddObject("base");
    const int a = AddObject("a", -1, base);
    const int b = AddObject("b");
    // A null object is appended at index `hole`, so list building has to skip an empty slot.
    const int hole = game.objects.Count();
    game.objects.Append(nullptr, "");
    AddCode(base, kEvStep, kStepEnd, "x = 1");
    AddCode(b, kEvStep, kStepEnd, "x = 1");
    AddCode(a, kEvKeyboard, 128, "x = 1");
    AddCode(a, kEvKeyboard, 186, "x = 1");
    AddCode(b, kEvAlarm, 12, "x = 1");
    AddCode(b, kEvStep, 16, "x = 1");
    AddCode(b, kEvStep, 17, "x = 1");
    AddCode(b, kEvTrigger, 1, "x = 1");
    auto trigger = std::make_unique<CTrigger>();
    trigger->name = "t";
    // Trigger index 0 is a null slot and "t" sits at index 1, matching b's trigger event number.
    game.triggers.push_back(nullptr);
    game.triggers.push_back(std::move(trigger));
    Start();
    // base has the code, a inherits it and b has its own, so all three are listed in index order.
    EXPECT_EQ(ObjectLists_Get(kEvStep, kStepEnd), (std::vector<int32_t>{base, a, b}));
    EXPECT_EQ(ObjectLists_Get(kEvKeyboard, 128), (std::vector<int32_t>{a}));
    EXPECT_TRUE(ObjectLists_Get(kEvKeyboard, 186).empty()); // beyond the lists: never dispatched
    EXPECT_EQ(ObjectLists_Get(kEvAlarm, 12), (std::vector<int32_t>{b}));
    EXPECT_EQ(ObjectLists_Get(kEvStep, 16), (std::vector<int32_t>{b}));
    // Step number 16 is listed but 17 is not, so b's step 17 code never shows up in any list.
    EXPECT_TRUE(ObjectLists_Get(kEvStep, 17).empty());
    EXPECT_EQ(ObjectLists_Get(kEvTrigger, 1), (std::vector<int32_t>{b}));
    // The trigger lists run up to the last trigger index, 1. Collision reports -1 here, and
    // queries for it or for type -1 return empty lists.
    EXPECT_EQ(ObjectLists_MaxNumber(kEvTrigger), 1);
    EXPECT_EQ(ObjectLists_MaxNumber(kEvCollision), -1);
    EXPECT_TRUE(ObjectLists_Get(kEvCollision, 0).empty());
    EXPECT_TRUE(ObjectLists_Get(-1, 0).empty());
    (void)hole;

    // Lists follow changes once rebuilt.
    AddCode(b, kEvKeyboard, 128, "x = 1");
    // The lists are built by Start; code added afterwards shows up only after an explicit rebuild.
    ObjectLists_Rebuild();
    EXPECT_EQ(ObjectLists_Get(kEvKeyboard, 128), (std::vector<int32_t>{a, b}));
}

TEST_F(ObjectLists, CollisionPairsIncludeInheritedOnesOnce) {
    const int wallBase = AddObject("wall_base");
    const int wall = AddObject("wall", -1, wallBase);
    const int ball = AddObject("ball");
    const int ghost = AddObject("ghost");
    AddCode(ball, kEvCollision, wallBase, "x = 1");
    AddCode(wall, kEvCollision, ball, "x = 1");
    AddCode(ghost, kEvCollision, ghost, "x = 1");
    AddCode(ghost, kEvCollision, 77, "x = 1"); // no such object
    Start();
    using P = std::pair<int32_t, int32_t>;
    // ball's collision with wallBase also covers its child wall, giving {wall, ball}. wall's own
    // collision with ball yields the same pair, which appears only once. ghost colliding with
    // itself is kept, and the event number 77, which names no object, adds no pair.
    EXPECT_EQ(ObjectLists_CollisionPairs(),
              (std::vector<P>{{wallBase, ball}, {wall, ball}, {ghost, ghost}}));
}

TEST_F(ObjectLists, ALongParentChainWithACycleBuildsQuickly) {
    // 3000 objects in one chain whose top points back at the bottom.
    for (int i = 0; i < 3000; ++i) AddObject("o" + std::to_string(i), -1, i + 1);
    // Closing the chain from the top back to the bottom makes a 3000-long cycle that the build
    // must not follow forever.
    game.objects.Get(2999)->parent = 0;
    AddCode(2999, kEvStep, kStepNormal, "x = 1");
    AddCode(0, kEvCollision, 1500, "x = 1");
    Start();
    // Every object reaches 2999 by going up its chain, so all 3000 inherit its step event.
    EXPECT_EQ(ObjectLists_Get(kEvStep, kStepNormal).size(), 3000u);
    EXPECT_EQ(Object_FindEvent(0, kEvStep, kStepNormal).object, 2999);
    // The link that closes the cycle is reported as no parent.
    EXPECT_EQ(Object_Parent(2999), -1);
    // Object 0 collides with 1500 and every descendant of it, that is objects 0 to 1500.
    EXPECT_EQ(ObjectLists_CollisionPairs().size(), 1501u);
}

TEST_F(ObjectLists, EventDescriptions) {
    const int wall = AddObject("obj_wall");
    (void)wall;
    auto trigger = std::make_unique<CTrigger>();
    trigger->name = "Low Health";
    game.triggers.push_back(std::move(trigger));
    // Index 1 is a null trigger; it and index 9, past the end, both read "<Deleted>".
    game.triggers.push_back(nullptr);
    Start();
    struct Case {
        int type, number;
        const char* text;
    } cases[] = {
        {kEvCreate, 0, "Create Event"},
        {kEvDestroy, 0, "Destroy Event"},
        {kEvAlarm, 11, "Alarm Event for alarm 11"},
        {kEvStep, 0, " Step Event"},
        {kEvStep, 1, "Begin Step Event"},
        {kEvStep, 2, "End Step Event"},
        {kEvStep, 3, "<unknown> Step Event"},
        {kEvCollision, 0, "Collision Event with object obj_wall"},
        {kEvCollision, 5, "Collision Event with object <undefined>"},
        {kEvKeyboard, 0, "Keyboard Event for <no key> Key"},
        {kEvKeyboard, 1, "Keyboard Event for <any key> Key"},
        {kEvKeyboard, 13, "Keyboard Event for <Enter> Key"},
        {kEvKeyboard, 46, "Keyboard Event for <Delete> Key"},
        {kEvKeyboard, 48, "Keyboard Event for 0-key Key"},
        {kEvKeyboard, 90, "Keyboard Event for Z-key Key"},
        {kEvKeyboard, 96, "Keyboard Event for Keypad 0 Key"},
        {kEvKeyboard, 111, "Keyboard Event for Keypad / Key"},
        {kEvKeyboard, 108, "Keyboard Event for <unknown> Key"},
        {kEvKeyboard, 123, "Keyboard Event for F12 Key"},
        {kEvKeyPress, 112, "Key Press Event for F1 Key"},
        {kEvKeyRelease, 32, "Key Release Event for <Space> Key"},
        {kEvMouse, 3, "Mouse Event for No Button"},
        {kEvMouse, 11, "Mouse Event for Mouse Leave"},
        {kEvMouse, 12, "Mouse Event for <unknown>"},
        {kEvMouse, 19, "Mouse Event for Joystick 1 Down"},
        {kEvMouse, 28, "Mouse Event for Joystick 1 Button 8"},
        {kEvMouse, 31, "Mouse Event for Joystick 2 Left"},
        {kEvMouse, 36, "Mouse Event for Joystick 2 Button 1"},
        {kEvMouse, 58, "Mouse Event for Glob Middle Released"},
        {kEvMouse, 61, "Mouse Event for Mouse Wheel Down"},
        {kEvMouse, 20, "Mouse Event for <unknown>"},
        {kEvOther, 0, "Other Event: Outside Room"},
        {kEvOther, 9, "Other Event: No More Health"},
        {kEvOther, 25, "Other Event: User Defined 15"},
        {kEvOther, 30, "Other Event: Close Button"},
        {kEvOther, 47, "Other Event: Outside View 7"},
        {kEvOther, 50, "Other Event: Boundary View 0"},
        {kEvOther, 26, "Other Event: <unknown>"},
        {kEvDraw, 0, "Draw Event"},
        {kEvTrigger, 0, "Trigger Event: Low Health"},
        {kEvTrigger, 1, "Trigger Event: <Deleted>"},
        {kEvTrigger, 9, "Trigger Event: <Deleted>"},
        {kEventTypeCount, 0, "<Unknown Event>"},
        {-1, 0, "<Unknown Event>"},
    };
    // Streaming type and number into the failure message identifies which table row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Event_Name(c.type, c.number), c.text) << c.type << "/" << c.number;
}

} // namespace
