// Creating, copying, changing and destroying instances, from code and through the commands.
#include "World_Fixture.h"

#include "data/Object_Class.h"
#include "world/Event_Action.h"
#include "world/Run_Command.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

class Commands : public WorldTest {};

TEST_F(Commands, CreateRunsTheCreateEventAndReturnsTheNewId) {
    const int obj = AddObject("obj");
    // The create event traces its own id, whether other is the instance itself (1) and its x, so a
    // correct run reads 100502, then 1, then 7.
    AddCode(obj, kEvCreate, 0, "global.trace += string(id) + string(other.id == id) + string(x)");
    const int maker = AddObject("maker");
    Start();
    CInstance* m = Place(maker);
    // The maker is the first placed instance and takes 100501; instance_create draws the next id
    // and runs the create event before it returns that id.
    const RValue id = Run(m, "return instance_create(7, 8, " + std::to_string(obj) + ")");
    EXPECT_EQ(id.Real(), 100502);
    EXPECT_EQ(Trace(), "10050217");
    EXPECT_EQ(room->InstanceCount(obj), 1);

    // An unknown object index returns 0 and reports one error that starts with "ERROR " and holds
    // the message; it adds no instance, so only the maker and the first creation stay active.
    EXPECT_EQ(Run(m, "return instance_create(0, 0, 99)").Real(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("||Creating instance for non-existing object: 99"), std::string::npos);
    EXPECT_EQ(errors[0].substr(0, 6), "ERROR ");
    EXPECT_EQ(room->ActiveCount(), 2);
}

TEST_F(Commands, CopyHasANewIdAndTheSameState) {
    const int obj = AddObject("obj");
    AddCode(obj, kEvCreate, 0, "global.trace += \"c\" + string(id)");
    Start();
    CInstance* a = Place(obj, 5, 6);
    // Speed 2 at direction 90 gives the copy a vspeed of -2, which the later read checks.
    Run(a, "v = 3; w[2] = \"s\"; alarm[4] = 9; speed = 2; direction = 90");
    // The path fields are set from C++ so the test can show that the copy carries them over as
    // well.
    a->path_index = 1;
    a->path_position = 0.25;
    a->pathOriginX = 12;
    // instance_copy(false) skips the create event, so only the second copy, id 100503, adds to the
    // trace.
    const RValue without = Run(a, "return instance_copy(false)");
    const RValue with = Run(a, "return instance_copy(true)");
    EXPECT_EQ(without.Real(), 100502);
    EXPECT_EQ(with.Real(), 100503);
    EXPECT_EQ(Trace(), "c100503");
    CInstance* copy = room->FindInstance(100502);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    // The expected string is v as 3, w[2] as "s", alarm[4] as 9 and vspeed as -2.
    EXPECT_EQ(Run(copy, "return string(v) + w[2] + string(alarm[4]) + string(vspeed)").Str(),
              "3s9-2");
    EXPECT_EQ(copy->path_index, 1);
    EXPECT_EQ(copy->path_position, 0.25);
    EXPECT_EQ(copy->pathOriginX, 12);
    EXPECT_EQ(copy->x, 5);
    // The source keeps its own id and can still be found.
    EXPECT_EQ(room->FindInstance(a->id), a);
}

TEST_F(Commands, ChangeKeepsIdStateAndVariablesAndTakesTheNewObjectsLook) {
    const int sprA = AddSprite(4, 4, 0, 0);
    const int sprB = AddSprite(10, 10, 5, 5);
    const int a = AddObject("a", sprA);
    const int b = AddObject("b", sprB);
    CObject* ob = game.objects.Get(b);
    ob->depth = -7;
    ob->solid = true;
    ob->visible = false;
    ob->persistent = true;
    ob->mask = sprA;
    AddCode(a, kEvDestroy, 0, "global.trace += \"d\" + string(object_index)");
    // b's create event appends its object_index and v, which shows that v survived the change.
    AddCode(b, kEvCreate, 0, "global.trace += \"c\" + string(object_index) + string(v)");
    Start();
    CInstance* old = Place(a, 20, 30);
    Run(old, "v = 5; alarm[1] = 3; speed = 4");
    const int id = old->id;
    // With true, the old object's destroy event runs first (a, index 0), then b's create event
    // (index 1, v still 5), which gives "d0c15".
    Run(old, "instance_change(" + std::to_string(b) + ", true)");
    EXPECT_EQ(Trace(), "d0c15");
    EXPECT_TRUE(old->destroyed);
    // The id now leads to a fresh instance object; the old one stays behind, marked destroyed.
    CInstance* now = room->FindInstance(id);
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now, old);
    EXPECT_EQ(now->object_index, b);
    EXPECT_EQ(now->x, 20);
    EXPECT_EQ(now->speed, 4);
    EXPECT_EQ(now->alarm[1], 3);
    EXPECT_EQ(now->sprite_index, sprB);
    EXPECT_EQ(now->mask_index, sprA);
    EXPECT_EQ(now->depth, -7);
    EXPECT_TRUE(now->solid);
    EXPECT_FALSE(now->visible);
    EXPECT_TRUE(now->persistent);
    // The mask sprite sprA is 4 wide with origin 0, so from x 20 the box's right edge is 20 + 4 -
    // 1.
    EXPECT_EQ(now->bbox_right, 23); // the mask sprite's box
    EXPECT_EQ(room->InstanceCount(b), 1);
    EXPECT_EQ(room->InstanceAt(b, 0), now);
    // A new id was drawn and left unused.
    EXPECT_EQ(World().lastInstanceId, 100502);

    ClearTrace();
    // With false, neither event runs, so the trace stays empty while the object still changes.
    Run(now, "instance_change(" + std::to_string(a) + ", false)");
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(room->FindInstance(id)->object_index, a);

    errors.clear();
    CInstance* last = room->FindInstance(id);
    // An unknown object only reports the error; the instance is left as it was and is not
    // destroyed.
    Run(last, "instance_change(55, true)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Asking to change into non-existing object: 55"), std::string::npos);
    EXPECT_FALSE(last->destroyed);
}

TEST_F(Commands, ADestroyedInstanceStillAnswersReadsButIsSkipped) {
    const int obj = AddObject("obj");
    AddCode(obj, kEvDestroy, 0, "global.trace += \"destroy\" + string(x)");
    Start();
    CInstance* a = Place(obj, 11);
    Place(obj, 12);
    // The code goes on after instance_destroy: x still reads 11, instance_number sees only the
    // other instance (1, so 100), and instance_exists(id) is 0, which gives 111.
    const RValue x = Run(a, "instance_destroy(); return x + instance_number(" +
                                std::to_string(obj) + ") * 100 + instance_exists(id) * 1000");
    EXPECT_EQ(x.Real(), 111);
    EXPECT_EQ(Trace(), "destroy11");
    EXPECT_TRUE(a->destroyed);
    // The destroyed instance keeps its place among the active ones until RemoveDestroyed drops it.
    EXPECT_EQ(room->ActiveCount(), 2);
    room->RemoveDestroyed();
    EXPECT_EQ(room->ActiveCount(), 1);
}

TEST_F(Commands, SetSpriteChecksTheSprite) {
    const int spr = AddSprite(6, 6, 0, 0);
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj, 1, 1);
    // The valid sprite is applied and resets the box: 6 wide from x 1 gives a right edge of 6. The
    // unknown sprite only reports, and sprite_index stays spr.
    Run(a, "instance_sprite(" + std::to_string(spr) + "); instance_sprite(42)");
    EXPECT_EQ(a->sprite_index, spr);
    EXPECT_EQ(a->bbox_right, 6);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Setting instance to non-existing sprite: 42"), std::string::npos);
}

TEST_F(Commands, FindNumberAndExists) {
    const int base = AddObject("base");
    // sub has base as its parent, so queries on base also count sub's instances.
    const int sub = AddObject("sub", -1, base);
    const int lone = AddObject("lone");
    Start();
    CInstance* a = Place(base);
    CInstance* b = Place(sub);
    CInstance* c = Place(sub);
    // Marking b destroyed takes it out of find, number and exists while it still lies in the room.
    b->destroyed = true;
    // Each case runs as a return statement on a. With b skipped, base's instances are a then c, so
    // index 1 is c and index 2 is past the end, where -4 is expected.
    struct Case {
        std::string code;
        double result;
    } cases[] = {
        {"instance_find(" + std::to_string(base) + ", 1)", double(c->id)},
        {"instance_find(" + std::to_string(base) + ", 2)", -4},
        {"instance_find(all, 0)", double(a->id)},
        {"instance_find(all, 1)", double(c->id)},
        {"instance_find(" + std::to_string(c->id) + ", 0)", double(c->id)},
        {"instance_find(" + std::to_string(c->id) + ", 1)", -4},
        {"instance_find(" + std::to_string(b->id) + ", 0)", -4},
        {"instance_find(self, 0)", -4},
        {"instance_number(" + std::to_string(base) + ")", 2},
        {"instance_number(" + std::to_string(sub) + ")", 1},
        {"instance_number(" + std::to_string(lone) + ")", 0},
        {"instance_number(all)", 2},
        {"instance_number(self)", 1},
        {"instance_number(noone)", 0},
        {"instance_exists(" + std::to_string(b->id) + ")", 0},
        {"instance_exists(" + std::to_string(c->id) + ")", 1},
        {"instance_exists(other)", 1},
        {"instance_exists(" + std::to_string(lone) + ")", 0},
        {"instance_exists(all)", 1},
    };
    // The streamed code names the case that failed.
    for (const Case& k : cases) EXPECT_EQ(Run(a, "return " + k.code).Real(), k.result) << k.code;
}

} // namespace

namespace {

// Collects ids in the room's active order, which the deactivation test compares after each step.
std::vector<int> ActiveIds(const CRunRoom& r) {
    std::vector<int> ids;
    for (int i = 0; i < r.ActiveCount(); ++i) ids.push_back(r.ActiveAt(i)->id);
    return ids;
}

TEST_F(Commands, DeactivationByRegionObjectAndId) {
    const int spr = AddSprite(10, 10, 0, 0);
    const int bare = AddObject("bare");
    const int boxed = AddObject("boxed", spr);
    const int child = AddObject("child", spr, boxed);
    Start();
    CInstance* a1 = Place(bare, 5, 5);
    CInstance* s1 = Place(boxed, 95, 95); // its box reaches into the region
    CInstance* a2 = Place(bare, 200, 200);
    CInstance* c = Place(bare, 10, 10);
    CInstance* k = Place(child, 101, 50); // box starts just right of the region
    // Deactivating inside the region while sparing the caller: a1 and s1 go, a2 lies outside, k's
    // box starts at 101, and c is the caller.
    Run(c, "instance_deactivate_region(0, 0, 100, 100, true, true)");
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{a2->id, c->id, k->id}));
    // Deactivated instances are neither counted nor existing, so 3 active instances give 30 and a1
    // adds 0.
    EXPECT_EQ(
        Run(c, "return instance_number(all) * 10 + instance_exists(" + std::to_string(a1->id) + ")")
            .Real(),
        30);
    // with visits only the active instances of bare, here a2 and c.
    EXPECT_EQ(
        Run(c, "global.n = 0; with (" + std::to_string(bare) + ") global.n += 1; return global.n")
            .Real(),
        2);

    // Reactivated instances join the end of the active list.
    Run(c, "instance_activate_object(" + std::to_string(boxed) + ")");
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{a2->id, c->id, k->id, s1->id}));
    // Among the deactivated instances, only a1, at (5, 5), lies in this small region.
    Run(c, "instance_activate_region(0, 0, 10, 10, true)");
    EXPECT_EQ(ActiveIds(*room).back(), a1->id);

    // Outside instead of inside, without sparing the caller.
    Run(c, "instance_deactivate_region(0, 0, 100, 100, false, false)");
    // Outside the 0 to 100 square, a2 and k are deactivated; c, s1 (whose box reaches in) and a1
    // stay.
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{c->id, s1->id, a1->id}));
    // Deactivating s1 by id and then self leaves only a1 and sets c's deactivated flag.
    Run(c, "instance_deactivate_object(" + std::to_string(s1->id) +
               "); instance_deactivate_object(self)");
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{a1->id}));
    EXPECT_TRUE(c->deactivated);
    Run(a1, "instance_activate_object(" + std::to_string(k->id) + ")");
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{a1->id, k->id}));
    // true spares the caller a1, so k is deactivated again.
    Run(a1, "instance_deactivate_all(true)");
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{a1->id}));
    Run(a1, "instance_activate_all()");
    EXPECT_EQ(room->ActiveCount(), 5);
    EXPECT_EQ(room->DeactivatedCount(), 0);
    // all includes the caller itself, so nothing stays active.
    Run(a1, "instance_deactivate_object(all)");
    EXPECT_EQ(room->ActiveCount(), 0);
}

} // namespace
