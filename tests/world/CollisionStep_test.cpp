// The collision step: the solid rule with exact positions per step, the order of collision
// events between several pairs, and the grid against the plain walk over randomised worlds
// (scales, rotations, precise and box masks, deactivation, instances made and destroyed
// inside collision events): both must give the same events in the same order and the same
// search answers.
#include "Collision_Fixture.h"

#include "script/Function_Math.h"
#include "world/Collision_Grid.h"
#include "world/Collision_Sweep.h"
#include "world/Instance_Class.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

using namespace quarrow;
using namespace quarrow::test;

namespace {

class CollisionStep : public CollisionTest {
  protected:
    std::vector<double> StepXs(CInstance* inst, int steps) {
        std::vector<double> xs;
        for (int k = 0; k < steps; ++k) {
            Run_Step();
            xs.push_back(inst->x);
        }
        return xs;
    }
};

TEST_F(CollisionStep, SolidWallBouncesABallWithinTheStep) {
    const int ballSprite = AddBlockSprite(8, 8);
    const int wallSprite = AddBlockSprite(16, 16);
    const int wall = SolidObject("wall", wallSprite);
    const int ball = AddObject("ball", ballSprite);
    const int lazy = AddObject("lazy", ballSprite);
    AddCode(ball, kEvCollision, wall, "hspeed = -hspeed; global.trace += \"bounce;\"");
    AddCode(lazy, kEvCollision, wall, "global.trace += \"touch;\"");
    Start();
    Place(wall, 100, 0);
    CInstance* b = Place(ball, 80, 4);
    b->SetHspeed(4);
    // Step 4 would reach x = 96 (box 96..103) into the wall at 100: put back to 92, reversed,
    // and moved away at once to 88; it never stays touching the wall.
    EXPECT_EQ(StepXs(b, 6), (std::vector<double>{84, 88, 92, 88, 84, 80}));
    EXPECT_EQ(Trace(), "bounce;");

    // One that does not react stays at its previous position, touching every step.
    ClearTrace();
    b->destroyed = true;
    CInstance* l = Place(lazy, 80, 4);
    l->SetHspeed(4);
    EXPECT_EQ(StepXs(l, 6), (std::vector<double>{84, 88, 92, 92, 92, 92}));
    EXPECT_EQ(Trace(), "touch;touch;touch;");
}

TEST_F(CollisionStep, TwoSolidsThatDoNotReactStayAtTheirPreviousPositions) {
    const int spr = AddBlockSprite(8, 8);
    const int left = SolidObject("left", spr);
    const int right = SolidObject("right", spr);
    AddCode(left, kEvCollision, right, "global.trace += \"L\";");
    Start();
    CInstance* a = Place(left, 0, 0);
    CInstance* b = Place(right, 20, 0);
    a->SetHspeed(3);
    b->SetHspeed(-3);
    std::vector<std::pair<double, double>> at;
    for (int k = 0; k < 4; ++k) {
        Run_Step();
        at.emplace_back(a->x, b->x);
    }
    // Step 3 would bring them to 9 and 11 (boxes 9..16 and 11..18): both go back.
    EXPECT_EQ(at, (std::vector<std::pair<double, double>>{{3, 17}, {6, 14}, {6, 14}, {6, 14}}));
    EXPECT_EQ(Trace(), "LL");
}

TEST_F(CollisionStep, EventsFollowThePairsThenTheLists) {
    const int spr = AddBlockSprite(8, 8);
    const int o0 = AddObject("o0", spr);
    const int o1 = AddObject("o1", spr);
    const int o2 = AddObject("o2", spr);
    const int o3 = AddObject("o3", spr, o1); // a child of o1 inherits its handlers
    const std::string code = "global.trace += string(id - 100500) + \">\" + "
                             "string(other.id - 100500) + \";\"";
    AddCode(o0, kEvCollision, o1, code);
    AddCode(o0, kEvCollision, o2, code);
    AddCode(o1, kEvCollision, o1, code);
    AddCode(o2, kEvCollision, o0, code);
    Start();
    Place(o0, 0, 0);                       // 1
    Place(o0, 1, 1);                       // 2
    Place(o1, 2, 2);                       // 3
    Place(o1, 3, 3);                       // 4
    Place(o2, 4, 4);                       // 5
    Place(o3, 5, 5);                       // 6
    CInstance* away = Place(o1, 300, 300); // 7
    Run_Step();
    // Pairs (o0, o1), (o0, o2), (o0, o3), (o1, o1), (o1, o3), (o3, o3) in order; within a pair
    // every instance of the first with every one of the second; for an object with itself only
    // the later ones. o3 collides with o0 through the handler o0 has for its parent o1, and
    // with o1 and o3 through its parent's handler for o1.
    EXPECT_EQ(Trace(), "1>3;1>4;2>3;2>4;"
                       "1>5;5>1;2>5;5>2;"
                       "1>6;2>6;"
                       "3>4;4>3;3>6;6>3;4>6;6>4;");
    (void)away;
}

// ---- the grid against the plain walk ----

struct RWorldRun {
    std::string trace;
    std::vector<std::string> finalState;
};

class GridAgainstWalk : public CollisionTest {
  protected:
    void SetUp() override {
        CollisionTest::SetUp();
        sprites = {AddBlockSprite(8, 8), AddBlockSprite(16, 4, 8, 2),
                   PatternSprite({"#.......", ".#......", "..#.....", "...#....", "....#...",
                                  ".....#..", "......#.", ".......#"},
                                 4, 4),
                   PatternSprite({"..####..", ".#....#.", "#......#", "#......#", "#......#",
                                  "#......#", ".#....#.", "..####.."}),
                   PatternSprite({{"##..", "##..", "....", "...."},
                                  {"..##", "..##", "....", "...."},
                                  {"....", "....", "..##", "..##"},
                                  {"....", "....", "##..", "##.."}},
                                 2, 2, true),
                   // Nothing set: the automatic box stays inverted, which box tests still
                   // meet where a region spans it.
                   PatternSprite(std::vector<std::string>(24, std::string(24, '.')), 12, 12)};
        // The sprites are the game's first six: scripts name them 0 to 5.
        base = AddObject("base");
        for (int k = 0; k < 4; ++k)
            kinds.push_back(AddObject("k" + std::to_string(k), sprites[size_t(k)], base));
        game.objects.Get(kinds[3])->parent = kinds[1];
        game.objects.Get(kinds[2])->solid = true;
        const std::string reaction =
            "global.trace += string(id) + \">\" + string(other.id) + \";\";"
            "r = floor(random(24));"
            "if (r == 0) instance_destroy()"
            "else if (r == 1) { if (instance_number(all) < 140) "
            "instance_create(x + random(30) - 15, y + random(30) - 15, object_index) }"
            "else if (r == 2) x += random(20) - 10"
            "else if (r == 3) image_angle += 30"
            "else if (r == 4) image_xscale = 0.5 + random(2)"
            "else if (r == 5) instance_deactivate_object(other)"
            "else if (r == 6) { hspeed = -hspeed; vspeed = -vspeed }"
            "else if (r == 7) image_index += 1"
            "else if (r == 8) with (other) instance_destroy()"
            "else if (r == 9) instance_change(k0, true)"
            "else if (r == 10) sprite_index = floor(random(6))"
            "else if (r == 11) mask_index = floor(random(7)) - 1"
            "else if (r == 12) image_yscale = -1";
        AddCode(kinds[0], kEvCollision, kinds[1], reaction);
        AddCode(kinds[1], kEvCollision, kinds[1], reaction);
        AddCode(kinds[2], kEvCollision, kinds[0], reaction);
        AddCode(kinds[3], kEvCollision, kinds[2], reaction);
        AddCode(kinds[0], kEvCollision, base, reaction);
        AddCode(base, kEvStep, kStepNormal,
                "if (random(60) < 1) instance_activate_all();"
                "if (random(3) < 1) {"
                "  global.trace += \"s\" + string(collision_point(random(300), random(300), "
                "all, true, true)) + \",\" + string(collision_rectangle(random(300), "
                "random(300), random(300), random(300), k1, true, false)) + \",\" + "
                "string(collision_circle(random(300), random(300), random(30), all, random(1), "
                "true)) + \",\" + string(collision_ellipse(random(300), random(300), "
                "random(300), random(300), k0, true, false)) + \",\" + "
                "string(collision_line(random(300), random(300), random(300), random(300), "
                "all, random(1), true)) + \",\" + string(instance_position(x, y, base)) + "
                "\",\" + string(instance_place(x + hspeed, y, all)) + \",\" + "
                "string(place_meeting(x, y + 3, k2)) + string(place_free(x - 2, y)) + "
                "string(place_empty(x, y)) + \",\" + string(collision_rectangle(random(300), "
                "random(300), random(300), random(300), all, false, false)) + \";\"}"
                "move_wrap(true, true, 0)");
    }

    RWorldRun RunWorld(uint32_t seed, bool walk, int steps) {
        Start();
        Run_InstallNames();
        World().options.bruteForceCollisions = walk;
        room->width = 300;
        room->height = 300;
        std::mt19937 setup(seed);
        auto uniform = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(setup);
        };
        for (int n = 0; n < 90; ++n) {
            CInstance* i =
                Place(kinds[size_t(setup() % kinds.size())], uniform(0, 300), uniform(0, 300));
            i->SetDirection(uniform(0, 360));
            i->SetSpeed(uniform(0, 4));
            if (setup() % 3 == 0) i->SetAngle(double(setup() % 8) * 45);
            if (setup() % 3 == 0) i->SetXScale(uniform(-2, 2.5));
            if (setup() % 4 == 0) i->SetYScale(uniform(0.5, 2));
            i->image_index = double(setup() % 7);
        }
        SetRandomSeed(seed);
        for (int k = 0; k < steps; ++k) Run_Step();
        RWorldRun r;
        r.trace = Trace();
        for (int i = 0; i < room->ActiveCount(); ++i) {
            const CInstance* inst = room->ActiveAt(i);
            r.finalState.push_back(std::to_string(inst->id) + "@" + std::to_string(inst->x) + "," +
                                   std::to_string(inst->y) + "/" +
                                   std::to_string(inst->object_index));
        }
        return r;
    }

    std::vector<int> sprites;
    int base = 0;
    std::vector<int> kinds;
};

TEST_F(GridAgainstWalk, SameEventsAndAnswersOverRandomWorlds) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        const RWorldRun walked = RunWorld(seed, true, 30);
        const RWorldRun gridded = RunWorld(seed, false, 30);
        // Worlds that did something: many events and searches that found instances.
        EXPECT_GT(walked.trace.size(), 3000u) << seed;
        EXPECT_NE(walked.trace.find(">"), std::string::npos);
        EXPECT_EQ(walked.trace, gridded.trace) << "seed " << seed;
        EXPECT_EQ(walked.finalState, gridded.finalState) << "seed " << seed;
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

} // namespace

// Boxes read from saved rooms can come inverted (left beyond right); the grid holds them by
// the pixels between their sides, as the box tests see them, from an empty grid on.
TEST(CollisionGrid, InvertedBoxesAreHeldBetweenTheirSides) {
    CCollisionGrid grid;
    CInstance a, b;
    a.bbox_left = 500, a.bbox_right = -300, a.bbox_top = 40, a.bbox_bottom = 20;
    b.bbox_left = 0, b.bbox_right = 7, b.bbox_top = 0, b.bbox_bottom = 7;
    grid.Insert(a);
    grid.Insert(b);
    std::vector<CInstance*> found;
    ASSERT_TRUE(grid.Query(100, 30, 110, 30, found));
    EXPECT_EQ(found, std::vector<CInstance*>{&a});
    // An inverted region spans its sides too.
    ASSERT_TRUE(grid.Query(5, 25, 0, 0, found));
    std::sort(found.begin(), found.end());
    std::vector<CInstance*> both{&a, &b};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(found, both);
    a.bbox_left = 1000;
    grid.Moved(a);
    ASSERT_TRUE(grid.Query(900, 30, 900, 30, found));
    EXPECT_EQ(found, std::vector<CInstance*>{&a});
    grid.Remove(a);
    grid.Remove(b);
}

namespace {

// The collision step's pairs found at once are exactly those of the plain double walk over the
// two lists (sides in order, a later partner within one list), however the boxes lie: small,
// spanning many cells, inverted, far out, on cell edges.
class CollisionSweepPairs : public CollisionTest {};

TEST_F(CollisionSweepPairs, AreThePairsOfTheDoubleWalk) {
    const int a = AddObject("a"), b = AddObject("b");
    Start();
    std::mt19937 random(5);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int n = 0; n < 300; ++n) {
        CInstance* inst = Place(n % 3 == 0 ? b : a);
        int32_t l = pick(-200, 600), t = pick(-200, 600), w = pick(0, 40), h = pick(0, 40);
        switch (pick(0, 9)) {
        case 0:
            w = pick(200, 900), h = pick(200, 900);
            break; // more cells than a box may span
        case 1:
            std::swap(l, w), l += 300;
            break; // inverted
        case 2:
            l = CInstance::kNoBox, w = 0, t = CInstance::kNoBox, h = 0;
            break;
        case 3:
            l = pick(-4, 4) * 64 - 1, w = 1;
            break; // across a cell edge
        default:
            break;
        }
        inst->bbox_left = l, inst->bbox_right = l + w, inst->bbox_top = t,
        inst->bbox_bottom = t + h;
        if (pick(0, 9) == 0) std::swap(inst->bbox_top, inst->bbox_bottom);
    }
    auto walked = [&](int x, int y) {
        std::vector<uint64_t> pairs;
        auto box = [](const CInstance* i) {
            return std::array<int32_t, 4>{
                std::min(i->bbox_left, i->bbox_right), std::min(i->bbox_top, i->bbox_bottom),
                std::max(i->bbox_left, i->bbox_right), std::max(i->bbox_top, i->bbox_bottom)};
        };
        for (int i = 0; i < room->InstanceCount(x); ++i)
            for (int j = x == y ? i + 1 : 0; j < room->InstanceCount(y); ++j) {
                const auto p = box(room->InstanceAt(x, i)), q = box(room->InstanceAt(y, j));
                if (p[2] >= q[0] && p[0] <= q[2] && p[3] >= q[1] && p[1] <= q[3])
                    pairs.push_back(uint64_t(i) << 32 | uint32_t(j));
            }
        return pairs;
    };
    CCollisionSweep sweep;
    for (auto [x, y] : {std::pair{a, a}, std::pair{a, b}, std::pair{b, a}, std::pair{b, b}}) {
        sweep.Build(*room, x, y);
        const std::vector<uint64_t> expected = walked(x, y);
        EXPECT_GT(expected.size(), 20u);
        EXPECT_EQ(sweep.Pairs(), expected) << x << "," << y;
    }
}

} // namespace
