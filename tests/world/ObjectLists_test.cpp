// Event lookup through parents, the per-event object lists, the collision pairs and the
// event descriptions.
#include "World_Fixture.h"

#include "data/Trigger_Class.h"
#include "world/Event_Name.h"
#include "world/Object_Lists.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

class ObjectLists : public WorldTest {};

TEST_F(ObjectLists, EventsAreFoundThroughTheParentChain) {
    const int grand = AddObject("grand");
    const int parent = AddObject("parent", -1, grand);
    const int child = AddObject("child", -1, parent);
    AddCode(grand, 3, 0, "a = 1");
    AddCode(parent, 3, 0, "a = 2");
    AddCode(grand, 2, 4, "a = 3");
    game.objects.Get(child)->GetEvent(3, 0); // an empty event counts as absent
    Start();
    RFoundEvent f = Object_FindEvent(child, 3, 0);
    EXPECT_EQ(f.object, parent);
    f = Object_FindEvent(child, 2, 4);
    EXPECT_EQ(f.object, grand);
    EXPECT_FALSE(Object_HasEvent(child, 2, 3));
    EXPECT_FALSE(Object_HasEvent(child, 12, 0));
    EXPECT_FALSE(Object_HasEvent(child, 3, -1));
    EXPECT_FALSE(Object_HasEvent(42, 3, 0));
    EXPECT_TRUE(Object_IsAncestor(child, grand));
    EXPECT_FALSE(Object_IsAncestor(grand, child));
    EXPECT_FALSE(Object_IsAncestor(child, child));
}

// The own chain is searched completely for each ancestor of the other object in turn.
TEST_F(ObjectLists, CollisionWithAParentObjectServesItsChildren) {
    const int wallTop = AddObject("wall_top");
    const int wallMid = AddObject("wall_mid", -1, wallTop);
    const int wall = AddObject("wall", -1, wallMid);
    const int playerBase = AddObject("player_base");
    const int player = AddObject("player", -1, playerBase);
    AddCode(player, 4, wallTop, "a = 1");
    AddCode(playerBase, 4, wallMid, "a = 2");
    Start();
    RFoundEvent f = Object_FindEvent(player, 4, wall);
    EXPECT_EQ(f.object, playerBase);
    EXPECT_EQ(f.number, wallMid);
    f = Object_FindEvent(player, 4, wallTop);
    EXPECT_EQ(f.object, player);
    EXPECT_FALSE(Object_HasEvent(wall, 4, player));
    // Not for other event types.
    AddCode(player, 2, 0, "a = 1");
    EXPECT_FALSE(Object_HasEvent(player, 2, 1));
}

TEST_F(ObjectLists, PerEventListsHoldObjectsThatHaveOrInheritTheEvent) {
    const int base = AddObject("base");
    const int a = AddObject("a", -1, base);
    const int b = AddObject("b");
    const int hole = game.objects.Count();
    game.objects.Append(nullptr, "");
    AddCode(base, 3, 2, "x = 1");
    AddCode(b, 3, 2, "x = 1");
    AddCode(a, 5, 128, "x = 1");
    AddCode(a, 5, 186, "x = 1");
    AddCode(b, 2, 12, "x = 1");
    AddCode(b, 3, 16, "x = 1");
    AddCode(b, 3, 17, "x = 1");
    AddCode(b, 11, 1, "x = 1");
    auto trigger = std::make_unique<CTrigger>();
    trigger->name = "t";
    game.triggers.push_back(nullptr);
    game.triggers.push_back(std::move(trigger));
    Start();
    EXPECT_EQ(ObjectLists_Get(3, 2), (std::vector<int32_t>{base, a, b}));
    EXPECT_EQ(ObjectLists_Get(5, 128), (std::vector<int32_t>{a}));
    EXPECT_TRUE(ObjectLists_Get(5, 186).empty()); // beyond the lists: never dispatched
    EXPECT_EQ(ObjectLists_Get(2, 12), (std::vector<int32_t>{b}));
    EXPECT_EQ(ObjectLists_Get(3, 16), (std::vector<int32_t>{b}));
    EXPECT_TRUE(ObjectLists_Get(3, 17).empty());
    EXPECT_EQ(ObjectLists_Get(11, 1), (std::vector<int32_t>{b}));
    EXPECT_EQ(ObjectLists_MaxNumber(11), 1);
    EXPECT_EQ(ObjectLists_MaxNumber(4), -1);
    EXPECT_TRUE(ObjectLists_Get(4, 0).empty());
    EXPECT_TRUE(ObjectLists_Get(-1, 0).empty());
    (void)hole;

    // Lists follow changes once rebuilt.
    AddCode(b, 5, 128, "x = 1");
    ObjectLists_Rebuild();
    EXPECT_EQ(ObjectLists_Get(5, 128), (std::vector<int32_t>{a, b}));
}

TEST_F(ObjectLists, CollisionPairsIncludeInheritedOnesOnce) {
    const int wallBase = AddObject("wall_base");
    const int wall = AddObject("wall", -1, wallBase);
    const int ball = AddObject("ball");
    const int ghost = AddObject("ghost");
    AddCode(ball, 4, wallBase, "x = 1");
    AddCode(wall, 4, ball, "x = 1");
    AddCode(ghost, 4, ghost, "x = 1");
    AddCode(ghost, 4, 77, "x = 1"); // no such object
    Start();
    using P = std::pair<int32_t, int32_t>;
    EXPECT_EQ(ObjectLists_CollisionPairs(),
              (std::vector<P>{{wallBase, ball}, {wall, ball}, {ghost, ghost}}));
}

TEST_F(ObjectLists, ALongParentChainWithACycleBuildsQuickly) {
    // 3000 objects in one chain whose top points back at the bottom.
    for (int i = 0; i < 3000; ++i) AddObject("o" + std::to_string(i), -1, i + 1);
    game.objects.Get(2999)->parent = 0;
    AddCode(2999, 3, 0, "x = 1");
    AddCode(0, 4, 1500, "x = 1");
    Start();
    EXPECT_EQ(ObjectLists_Get(3, 0).size(), 3000u);
    EXPECT_EQ(Object_FindEvent(0, 3, 0).object, 2999);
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
    game.triggers.push_back(nullptr);
    Start();
    struct Case {
        int type, number;
        const char* text;
    } cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 0, " Step Event"},
        {3, 1, "Begin Step Event"},
        {3, 2, "End Step Event"},
        {3, 3, "<unknown> Step Event"},
        {4, 0, "Collision Event with object obj_wall"},
        {4, 5, "Collision Event with object <undefined>"},
        {5, 0, "Keyboard Event for <no key> Key"},
        {5, 1, "Keyboard Event for <any key> Key"},
        {5, 13, "Keyboard Event for <Enter> Key"},
        {5, 46, "Keyboard Event for <Delete> Key"},
        {5, 48, "Keyboard Event for 0-key Key"},
        {5, 90, "Keyboard Event for Z-key Key"},
        {5, 96, "Keyboard Event for Keypad 0 Key"},
        {5, 111, "Keyboard Event for Keypad / Key"},
        {5, 108, "Keyboard Event for <unknown> Key"},
        {5, 123, "Keyboard Event for F12 Key"},
        {9, 112, "Key Press Event for F1 Key"},
        {10, 32, "Key Release Event for <Space> Key"},
        {6, 3, "Mouse Event for No Button"},
        {6, 11, "Mouse Event for Mouse Leave"},
        {6, 12, "Mouse Event for <unknown>"},
        {6, 19, "Mouse Event for Joystick 1 Down"},
        {6, 28, "Mouse Event for Joystick 1 Button 8"},
        {6, 31, "Mouse Event for Joystick 2 Left"},
        {6, 36, "Mouse Event for Joystick 2 Button 1"},
        {6, 58, "Mouse Event for Glob Middle Released"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {6, 20, "Mouse Event for <unknown>"},
        {7, 0, "Other Event: Outside Room"},
        {7, 9, "Other Event: No More Health"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 30, "Other Event: Close Button"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 50, "Other Event: Boundary View 0"},
        {7, 26, "Other Event: <unknown>"},
        {8, 0, "Draw Event"},
        {11, 0, "Trigger Event: Low Health"},
        {11, 1, "Trigger Event: <Deleted>"},
        {11, 9, "Trigger Event: <Deleted>"},
        {12, 0, "<Unknown Event>"},
        {-1, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event_Name(c.type, c.number), c.text) << c.type << "/" << c.number;
}

} // namespace
