// The room searches, place tests, movement, distance and instance functions of the scripts,
// with the edge cases of each.
#include "Collision_Fixture.h"

#include "world/Motion_Move.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <cmath>
#include <string>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Every test shares these: block sprites of 8 x 8, 16 x 16 and 16 x 400, a parent with a child,
// the solid wall and pillar, the ghost that is not solid, and an object with no shape.
class Moves : public CollisionTest {
  protected:
    void SetUp() override {
        CollisionTest::SetUp();
        small = AddBlockSprite(8, 8);
        block = AddBlockSprite(16, 16);
        column = AddBlockSprite(16, 400);
        parent = AddObject("parent", small);
        mover = AddObject("mover", small);
        child = AddObject("child", small, parent);
        wall = SolidObject("wall", block);
        pillar = SolidObject("pillar", column);
        ghost = AddObject("ghost", block); // not solid
        bare = AddObject("bare");          // neither sprite nor mask
        Start();
        Run_InstallNames();
        // The room size bounds move_wrap and move_random below.
        room->width = 640;
        room->height = 480;
    }
    // Evaluates one expression as the script's return value and answers it as a real.
    double Num(CInstance* self, const std::string& expr) {
        return Run(self, "return " + expr).Real();
    }
    int small = 0, block = 0, column = 0;
    int parent = 0, mover = 0, child = 0, wall = 0, pillar = 0, ghost = 0, bare = 0;
};

// From x 0 the mover's box covers 0..7; moving right it stops at 5, box 5..12, the last free place
// before 13; a limit of 3 stops it at 3, -2 sets no limit, and with nothing in the way it goes
// 1000 pixels.
TEST_F(Moves, ContactAndOutside) {
    struct RCase {
        const char* code;
        int obstacle;
        double start, end;
    };
    // The mover's box is 8 wide at its x; the obstacle's 16 wide from x = 13: a gap of 5.
    const RCase cases[] = {
        {"move_contact_solid(0, 0)", 1, 0, 5},
        {"move_contact_solid(0, 3)", 1, 0, 3},
        {"move_contact_solid(0, -2)", 1, 0, 5},
        {"move_contact_solid(0, 0)", 2, 0, 1000}, // not solid: nothing stops it
        {"move_contact_all(0, 0)", 2, 0, 5},
        {"move_contact(0)", 1, 0, 5},
        {"move_contact(180)", 1, 14, 5}, // inside: moved outside instead
        {"move_contact_solid(0, 0)", 1, 14, 14},
        {"move_outside_all(0, 0)", 2, 0, 0}, // free already
        {"move_outside_all(0, 0)", 2, 14, 29},
        {"move_outside_all(180, 0)", 2, 14, 5},
        {"move_outside_solid(180, 4)", 1, 14, 10},
        {"move_outside_solid(180, 0)", 2, 14, 14},
    };
    // Each case places a fresh pair; both are marked destroyed at the end so that later cases'
    // searches skip them.
    for (const RCase& c : cases) {
        CInstance* o = Place(c.obstacle == 1 ? wall : ghost, 13, 0);
        CInstance* m = Place(mover, c.start, 0);
        // From 14 the box 14..21 overlaps 13..28: move_outside_all(0) ends at 29, the first free
        // place to the right, and a limit of 4 leftwards stops at 10, still overlapping.
        Run(m, c.code);
        EXPECT_DOUBLE_EQ(m->x, c.end) << c.code << " from " << c.start;
        EXPECT_NEAR(m->y, 0, 1e-12) << c.code;
        o->destroyed = m->destroyed = true;
    }
}

TEST_F(Moves, BounceSimpleAndAdvanced) {
    Place(wall, 13, 0);
    CInstance* m = Place(mover, 4, 0);
    // The box 4..11 moved by hspeed 2 would reach 13, the wall's first column, while vspeed 1
    // alone stays free, so only hspeed turns and the position is kept.
    Run(m, "hspeed = 2; vspeed = 1; move_bounce_solid(false)");
    EXPECT_EQ(m->hspeed, -2);
    EXPECT_EQ(m->vspeed, 1);
    EXPECT_EQ(m->x, 4);

    // Already overlapping: put back to the previous position before the components are tested.
    m->xprevious = 0;
    m->yprevious = 0;
    m->SetPosition(14, 0);
    // Back at 0, the box 0..7 moved by 2 is free, so hspeed keeps its sign.
    Run(m, "hspeed = 2; vspeed = 0; move_bounce_solid(false)");
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->hspeed, 2);

    // move_bounce_all also bounces off instances that are not solid.
    CInstance* g = Place(ghost, 100, 0);
    CInstance* n = Place(mover, 91, 0);
    // The box 91..98 moved by 2 reaches the ghost's column 100, but the ghost is not solid, so
    // move_bounce_solid ignores it.
    Run(n, "hspeed = 2; move_bounce_solid(false)");
    EXPECT_EQ(n->hspeed, 2);
    Run(n, "move_bounce_all(false)");
    EXPECT_EQ(n->hspeed, -2);
    g->destroyed = n->destroyed = true;

    // Diagonal corner only: both components turn.
    CInstance* d = Place(mover, 5, -9);
    // Each component alone is free: 6..13 at y -9..-2 stays above the wall's top 0, and 5..12 at y
    // -7..0 stays left of 13; only the diagonal move, 6..13 by -7..0, hits the corner.
    Run(d, "hspeed = 1; vspeed = 2; move_bounce_solid(false)");
    EXPECT_EQ(d->hspeed, -1);
    EXPECT_EQ(d->vspeed, -2);
    d->destroyed = m->destroyed = true;

    // Advanced, straight at a long wall: the searches stop at -70 and +70, giving 180.
    Place(pillar, 213, -200);
    // The pillar spans x 213..228 and y -200..199; the box 204..211 moving 4 to the right would
    // overlap it.
    CInstance* a = Place(mover, 204, 0);
    Run(a, "motion_set(0, 4); move_bounce_solid(true)");
    EXPECT_DOUBLE_EQ(a->direction, 180);
    EXPECT_DOUBLE_EQ(a->speed, 4);
    // With nothing in the way the motion stays.
    CInstance* f = Place(mover, 400, 300);
    Run(f, "motion_set(30, 4); move_bounce_solid(true)");
    EXPECT_DOUBLE_EQ(f->direction, 30);
}

TEST_F(Moves, SnapTowardsWrapAndRandom) {
    CInstance* m = Place(mover, 32.0005, 7);
    // 32.0005 counts as on the 16 grid but 32.002 does not; a grid size of 0 leaves that axis
    // unchecked.
    EXPECT_EQ(Num(m, "place_snapped(16, 0)"), 1);
    m->SetPosition(32.002, 7);
    EXPECT_EQ(Num(m, "place_snapped(16, 0)"), 0);
    EXPECT_EQ(Num(m, "place_snapped(0, 0)"), 1);
    EXPECT_EQ(Num(m, "place_snapped(0, 7)"), 1);
    Run(m, "move_snap(16, 0)");
    EXPECT_EQ(m->x, 32);
    EXPECT_EQ(m->y, 7);
    // 32 / 5 = 6.4 rounds to 6, giving 30, and 7 / 5 = 1.4 rounds to 1, giving 5.
    Run(m, "move_snap(5, 5)");
    EXPECT_EQ(m->x, 30);
    EXPECT_EQ(m->y, 5);

    // From (30, 5), the point (33, 9) is 3 right and 4 down, 5 away, so speed 10 splits into 6 and
    // 8.
    Run(m, "move_towards_point(33, 9, 10)");
    EXPECT_DOUBLE_EQ(m->speed, 10);
    EXPECT_NEAR(m->hspeed, 6, 1e-9);
    EXPECT_NEAR(m->vspeed, 8, 1e-9);

    struct RWrap {
        double x, y;
        const char* code;
        double ex, ey;
    };
    // A wrap adds or subtracts the room size plus twice the margin: 645 - 640 = 5, and with margin
    // 10, -15 + 660 = 645; -5 is not beyond the margin and stays.
    const RWrap wraps[] = {{-5, 10, "move_wrap(true, true, 0)", 635, 10},
                           {645, 490, "move_wrap(true, true, 0)", 5, 10},
                           {645, 490, "move_wrap(false, true, 0)", 645, 10},
                           {-5, 10, "move_wrap(true, false, 10)", -5, 10},
                           {-15, 10, "move_wrap(true, false, 10)", 645, 10}};
    for (const RWrap& w : wraps) {
        m->SetPosition(w.x, w.y);
        Run(m, w.code);
        EXPECT_EQ(m->x, w.ex) << w.code << " " << w.x;
        EXPECT_EQ(m->y, w.ey) << w.code << " " << w.y;
    }

    // A random place keeps the box inside the room and is snapped.
    for (int k = 0; k < 20; ++k) {
        Run(m, "move_random(8, 4)");
        EXPECT_GE(m->bbox_left, 0);
        EXPECT_LE(m->bbox_right, 640);
        EXPECT_GE(m->bbox_top, 0);
        EXPECT_LE(m->bbox_bottom, 480);
        EXPECT_EQ(std::fmod(m->x, 8), 0);
        EXPECT_EQ(std::fmod(m->y, 4), 0);
    }
    // A room full of solid instances: after 100 tries the instance stays where it is.
    for (int y = -16; y < 496; y += 16)
        for (int x = -16; x < 656; x += 16) Place(wall, x, y);
    m->SetPosition(123, 45);
    Run(m, "move_random(0, 0)");
    EXPECT_EQ(m->x, 123);
    EXPECT_EQ(m->y, 45);
}

TEST_F(Moves, PlaceTestsMoveTheCallerAndBack) {
    CInstance* w = Place(wall, 13, 0);
    CInstance* g = Place(ghost, 13, 40);
    CInstance* m = Place(mover, 0, 0);
    // Preset previous positions show that moving the caller for a test and back leaves them
    // untouched.
    m->xprevious = -7;
    m->yprevious = -9;
    const std::string wid = std::to_string(w->id);
    // The box at 5 spans 5..12 and is free; at 6 it reaches the wall at 13; the ghost is not
    // solid, so place_free ignores it but place_empty sees it; y 20 fits between the wall's bottom
    // 15 and the ghost's top 40; the caller never meets itself, and no match answers -4.
    const std::pair<std::string, double> table[] = {
        {"place_free(5, 0)", 1},
        {"place_free(6, 0)", 0},
        {"place_free(6, 40)", 1},
        {"place_empty(6, 40)", 0},
        {"place_empty(6, 20)", 1},
        {"place_meeting(6, 0, wall)", 1},
        {"place_meeting(6, 0, ghost)", 0},
        {"place_meeting(6, 40, all)", 1},
        {"place_meeting(0, 0, mover)", 0},
        {"place_meeting(6, 0, " + wid + ")", 1},
        {"place_meeting(6, 40, " + wid + ")", 0},
        {"instance_place(6, 40, all)", g->id},
        {"instance_place(6, 0, ghost)", -4},
        {"instance_place(6, 0, wall)", w->id},
    };
    for (const auto& [expr, expected] : table) {
        EXPECT_EQ(Num(m, expr), expected) << expr;
        EXPECT_EQ(m->x, 0) << expr;
        EXPECT_EQ(m->y, 0) << expr;
        EXPECT_EQ(m->bbox_left, 0) << expr;
        EXPECT_EQ(m->xprevious, -7) << expr;
        EXPECT_EQ(m->yprevious, -9) << expr;
    }
    w->destroyed = true;
    EXPECT_EQ(Num(m, "place_free(6, 0)"), 1);
}

TEST_F(Moves, SearchesFindTheFirstInListOrder) {
    // Boxes: a 0..7 by 0..7, b 4..11 by 0..7, c 2..9 by 2..9. Searches run in placing order, so
    // (5, 5), inside all three, answers a, and with notme the caller a is skipped in favour of b.
    CInstance* a = Place(parent, 0, 0);
    CInstance* b = Place(child, 4, 0);
    CInstance* c = Place(mover, 2, 2);
    CInstance* n = Place(bare, 3, 3);
    const std::string id = std::to_string(b->id);
    // (7, 7) is a's last pixel, and at y 8 only c remains; a circle of radius 3 at (12, 12) misses
    // c's corner (9, 9) at sqrt(18), about 4.24, while from (11, 11) the corner is sqrt(8), about
    // 2.83; the line x + y = 10 crosses a first, and x = 12 passes just right of b's last column
    // 11.
    const std::pair<std::string, double> table[] = {
        {"collision_point(5, 5, all, true, false)", a->id},
        {"collision_point(5, 5, all, true, true)", b->id}, // a calls it
        {"collision_point(5, 5, parent, true, false)", a->id},
        {"collision_point(5, 5, child, true, false)", b->id},
        {"collision_point(1, 1, child, true, false)", -4},
        {"collision_point(5, 5, " + id + ", false, false)", b->id},
        {"collision_point(5, 5, noone, false, false)", -4},
        {"collision_point(3, 3, bare, false, false)", -4}, // no shape: its box is far away
        {"collision_rectangle(9, 9, 12, 12, all, true, false)", c->id},
        {"collision_rectangle(12, 12, 9, 9, all, true, false)", c->id},
        {"collision_rectangle(7, 7, 12, 12, all, true, false)", a->id},
        {"collision_rectangle(7.9, 8, 12, 12, all, true, false)", c->id},
        {"collision_circle(12, 12, 3, all, true, false)", -4}, // no corner of c inside
        {"collision_circle(11, 11, 3, all, true, false)", c->id},
        {"collision_ellipse(12, 0, 20, 4, all, true, true)", -4},
        {"collision_ellipse(10, 0, 20, 4, all, true, true)", b->id},
        {"collision_line(-10, 20, 20, -10, all, true, false)", a->id},
        {"collision_line(12, -10, 12, 20, all, true, false)", -4},
        {"collision_line(11, -10, 11, 20, all, true, false)", b->id},
        {"instance_position(9, 9, all)", c->id},
        {"instance_position(9, 9, parent)", -4},
        {"instance_position(11, 1, all)", b->id},
        {"position_meeting(1, 1, self)", 1},
        {"position_meeting(11, 1, self)", 0},
        {"position_meeting(11, 1, other)", 0},
        {"position_meeting(11, 1, child)", 1},
        {"position_empty(11, 1)", 0},
        {"position_empty(13, 13)", 1},
    };
    for (const auto& [expr, expected] : table) EXPECT_EQ(Num(a, expr), expected) << expr;
    a->destroyed = true;
    // c also covers (5, 5), but b was placed before it.
    EXPECT_EQ(Num(c, "collision_point(5, 5, all, true, false)"), b->id);
    EXPECT_EQ(Num(c, "instance_position(3, 3, bare)"), -4);
    (void)n;
}

TEST_F(Moves, NearestFurthestFindAndDistances) {
    CInstance* self = Place(mover, 0, 0);
    CInstance* a = Place(wall, 50, 0);
    CInstance* b = Place(wall, 0, 50); // a tie with a: the earlier one wins
    CInstance* far = Place(wall, 100000, 0);
    // The walls at 50 start 43 pixels past self's last column 7; (10, 11) is 3 and 4 from the box
    // corner (7, 7), so 5; with nothing found the distance is 1000000; given an instance id,
    // instance_nearest and instance_find answer -4; index 1 is the second wall.
    const std::pair<std::string, double> table[] = {
        {"instance_nearest(0, 0, wall)", a->id},
        {"instance_nearest(0, 0, all)", self->id},
        {"instance_furthest(0, 0, wall)", far->id},
        {"instance_nearest(100000, 0, wall)", far->id},
        {"instance_nearest(0, 0, " + std::to_string(a->id) + ")", -4},
        {"instance_find(wall, 1)", b->id},
        {"instance_find(" + std::to_string(a->id) + ", 1)", -4},
        {"distance_to_object(self)", 1000000},
        {"distance_to_object(wall)", 43},
        {"distance_to_object(noone)", 1000000},
        {"distance_to_object(" + std::to_string(b->id) + ")", 43},
        {"distance_to_point(4, 4)", 0},
        {"distance_to_point(10, 11)", 5},
        {"distance_to_point(-3, -4)", 5},
    };
    for (const auto& [expr, expected] : table) EXPECT_EQ(Num(self, expr), expected) << expr;
    a->destroyed = true;
    // With a gone, b is nearest and far moves up to index 1.
    EXPECT_EQ(Num(self, "instance_nearest(0, 0, wall)"), b->id);
    EXPECT_EQ(Num(self, "instance_find(wall, 1)"), far->id);
    b->destroyed = true;
    // Only an instance 100000 pixels away is left: nearest finds nothing.
    EXPECT_EQ(Num(self, "instance_nearest(0, 0, wall)"), -4);
    EXPECT_EQ(Num(self, "instance_furthest(0, 0, wall)"), far->id);
    // Boxes sharing their edge column are 0 apart; side by side they are 1 apart.
    CInstance* touching = Place(wall, 7, 0);
    CInstance* beside = Place(wall, 8, 0);
    EXPECT_EQ(Num(self, "distance_to_object(" + std::to_string(touching->id) + ")"), 0);
    EXPECT_EQ(Num(self, "distance_to_object(" + std::to_string(beside->id) + ")"), 1);
}

TEST_F(Moves, DeactivateRegionByBoxOrPosition) {
    // self's box 50..57 lies in the region, but notme keeps it active; inside spans 90..105 and
    // overlaps it; pointIn has no shape and is judged by its position (100, 100), on the inclusive
    // edge; pointOut at x 101 is just past it.
    CInstance* self = Place(mover, 50, 50);
    CInstance* inside = Place(wall, 90, 90);
    CInstance* outside = Place(wall, 120, 120);
    CInstance* pointIn = Place(bare, 100, 100);
    CInstance* pointOut = Place(bare, 101, 50);
    Run(self, "instance_deactivate_region(0, 0, 100, 100, true, true)");
    EXPECT_FALSE(self->deactivated);
    EXPECT_TRUE(inside->deactivated);
    EXPECT_FALSE(outside->deactivated);
    EXPECT_TRUE(pointIn->deactivated);
    EXPECT_FALSE(pointOut->deactivated);
    // Two of the five instances are deactivated, leaving 3 active.
    EXPECT_EQ(room->ActiveCount(), 3);
    // Deactivated instances are out of every search.
    EXPECT_EQ(Num(self, "collision_point(95, 95, all, false, false)"), -4);
    Run(self, "instance_activate_region(0, 0, 100, 100, true)");
    EXPECT_EQ(room->ActiveCount(), 5);
    EXPECT_EQ(Num(self, "collision_point(95, 95, all, false, false)"), inside->id);
    // With inside false, the instances outside the region are deactivated instead, and self,
    // inside the region, stays active.
    Run(self, "instance_deactivate_region(0, 0, 100, 100, false, false)");
    EXPECT_TRUE(outside->deactivated);
    EXPECT_TRUE(pointOut->deactivated);
    EXPECT_FALSE(self->deactivated);
}

TEST_F(Moves, PositionDestroyAndChange) {
    AddCode(wall, kEvDestroy, 0, "global.trace += \"D\" + string(id) + \";\"");
    Start();
    CInstance* a = Place(wall, 0, 0);
    CInstance* b = Place(ghost, 4, 4);
    CInstance* c = Place(wall, 20, 20);
    // (5, 5) lies in a's 0..15 and b's 4..19 but not in c's 20..35; both are destroyed, but only
    // the wall's destroy code writes to the trace.
    Run(c, "position_destroy(5, 5)");
    EXPECT_TRUE(a->destroyed);
    EXPECT_TRUE(b->destroyed);
    EXPECT_FALSE(c->destroyed);
    EXPECT_EQ(Trace(), "D" + std::to_string(a->id) + ";");
    Run(c, "position_change(21, 21, ghost, true)");
    EXPECT_TRUE(c->destroyed);
    // The replacement keeps c's id and is found last in the active list.
    CInstance* changed = room->ActiveAt(room->ActiveCount() - 1);
    EXPECT_EQ(changed->object_index, ghost);
    EXPECT_EQ(changed->id, c->id);
    // An unknown object reports one error and leaves the instance in place.
    Run(changed, "position_change(21, 21, 999, true)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Asking to change into non-existing object: 999"), std::string::npos);
    EXPECT_FALSE(changed->destroyed);
}

TEST_F(Moves, SleepWaitsOnTheLoopsClock) {
    CVirtualClock clock;
    World().options.clock = &clock;
    CInstance* m = Place(mover, 0, 0);
    // The clock counts 1000 units per millisecond: 250 ms gives 250000 and 1.5 ms adds 1500, while
    // a negative time and 0.0004 ms add nothing.
    Run(m, "sleep(250)");
    EXPECT_EQ(clock.Now(), 250000);
    Run(m, "sleep(-5); sleep(0.0004)");
    EXPECT_EQ(clock.Now(), 250000);
    Run(m, "sleep(1.5)");
    EXPECT_EQ(clock.Now(), 251500);
}

} // namespace
