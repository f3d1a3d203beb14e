// The collision tests of one instance against a point, a rectangle, an ellipse, a line and
// another instance, on box and precise masks, scaled, mirrored and rotated, with the touching
// edges; the choice of the mask by image.
#include "Collision_Fixture.h"

#include "world/Collision_Main.h"

#include <functional>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// An eight by eight precise mask whose only set pixels are (k, k). Points and shapes can then fall
// just on or just off a set pixel while staying inside the box.
const std::vector<std::string> kDiagonal = {"#.......", ".#......", "..#.....", "...#....",
                                            "....#...", ".....#..", "......#.", ".......#"};

// Where one case places its instance. The name is left empty in every case here, and the scales
// and angle default to an unscaled, unrotated instance.
struct RInstanceSetup {
    const char* name;
    double x, y, xscale = 1, yscale = 1, angle = 0;
};

class Collision : public CollisionTest {
  protected:
    // Sprite and object indices are stored in fields so that the case tables can pick them through
    // member pointers once the fixture exists.
    void SetUp() override {
        CollisionTest::SetUp();
        box32 = AddBlockSprite(32, 32);
        box4 = AddBlockSprite(4, 4);
        diagonal = PatternSprite(kDiagonal);
        bar = AddBlockSprite(10, 2);
        centred = AddBlockSprite(32, 32, 16, 16);
        // Three rows of four clear pixels, so the precise mask sets nothing at all.
        empty = PatternSprite({"....", "....", "...."});
        // Four images, each setting only pixel k of row 0. Separate masks let each image index
        // select its own mask.
        four = PatternSprite(
            {{"#...", "...."}, {".#..", "...."}, {"..#.", "...."}, {"...#", "...."}}, 0, 0, true);
        objBox32 = AddObject("box32", box32);
        objBox4 = AddObject("box4", box4);
        objDiagonal = AddObject("diagonal", diagonal);
        objBar = AddObject("bar", bar);
        objCentred = AddObject("centred", centred);
        objEmpty = AddObject("empty", empty);
        objFour = AddObject("four", four);
        Start();
    }
    // Places an instance, then applies the case's x scale, y scale and angle. BoxesOfTheEdgeCases
    // shows that these setters recompute the box.
    CInstance* At(int object, const RInstanceSetup& s) {
        CInstance* i = Place(object, s.x, s.y);
        i->SetXScale(s.xscale);
        i->SetYScale(s.yscale);
        i->SetAngle(s.angle);
        return i;
    }

  public:
    int box32 = 0, box4 = 0, diagonal = 0, bar = 0, centred = 0, empty = 0, four = 0;
    int objBox32 = 0, objBox4 = 0, objDiagonal = 0, objBar = 0, objCentred = 0, objEmpty = 0,
        objFour = 0;
};

TEST_F(Collision, PointOnBoxAndPreciseMasksScaledMirroredRotated) {
    struct RCase {
        const char* what;
        // A member pointer into the fixture, resolved with this->* inside the loop, because the
        // object indices are only known after SetUp.
        int Collision::*object;
        RInstanceSetup at;
        double px, py;
        bool box, precise;
    };
    // From these expectations, box tests reach to right + 1 (31.5 hits the box at x 0..31, 32
    // misses). Precise tests round the point, so 31.5 becomes 32 and misses, and (13.4, 12.6)
    // becomes (13, 13) on the diagonal. The mirrored 4 wide box at x 10 covers 7..10.
    const RCase cases[] = {
        {"right edge, half a pixel in", &Collision::objBox32, {"", 0, 0}, 31.5, 0, true, false},
        {"right edge + 1", &Collision::objBox32, {"", 0, 0}, 32, 0, false, false},
        {"left top corner", &Collision::objBox32, {"", 0, 0}, 0, 0, true, true},
        {"just left", &Collision::objBox32, {"", 0, 0}, -0.01, 5, false, false},
        {"on the diagonal", &Collision::objDiagonal, {"", 10, 10}, 13, 13, true, true},
        {"off the diagonal", &Collision::objDiagonal, {"", 10, 10}, 13, 14, true, false},
        {"rounded onto it", &Collision::objDiagonal, {"", 10, 10}, 13.4, 12.6, true, true},
        {"scaled 2: last pixel", &Collision::objBox4, {"", 0, 0, 2}, 7, 0, true, true},
        {"scaled 2: beyond", &Collision::objBox4, {"", 0, 0, 2}, 8, 0, false, false},
        {"scaled 2: diagonal pair", &Collision::objDiagonal, {"", 0, 0, 2, 2}, 3, 2, true, true},
        {"scaled 2: off diagonal", &Collision::objDiagonal, {"", 0, 0, 2, 2}, 3, 4, true, false},
        {"mirrored: origin pixel", &Collision::objBox4, {"", 10, 0, -1}, 10, 0, true, true},
        {"mirrored: left end", &Collision::objBox4, {"", 10, 0, -1}, 7, 0, true, true},
        {"mirrored: beyond right", &Collision::objBox4, {"", 10, 0, -1}, 11, 0, false, false},
        {"mirrored: beyond left", &Collision::objBox4, {"", 10, 0, -1}, 6, 0, false, false},
        {"mirrored diagonal", &Collision::objDiagonal, {"", 10, 10, -1}, 8, 12, true, true},
        {"mirrored diagonal off", &Collision::objDiagonal, {"", 10, 10, -1}, 8, 14, true, false},
        {"bar rotated 90: above", &Collision::objBar, {"", 50, 50, 1, 1, 90}, 51, 45, true, true},
        {"bar rotated 90: top", &Collision::objBar, {"", 50, 50, 1, 1, 90}, 51, 41, true, true},
        {"bar rotated 90: over", &Collision::objBar, {"", 50, 50, 1, 1, 90}, 51, 40, false, false},
        {"bar rotated 90: right", &Collision::objBar, {"", 50, 50, 1, 1, 90}, 55, 50, false, false},
        {"bar unrotated: right", &Collision::objBar, {"", 50, 50}, 55, 50, true, true},
        {"bar unrotated: above", &Collision::objBar, {"", 50, 50}, 51, 45, false, false},
        {"empty precise mask", &Collision::objEmpty, {"", 0, 0}, 1, 1, true, false},
    };
    // Each instance is marked destroyed after its case, and a destroyed instance must then miss
    // even the box test.
    for (const RCase& c : cases) {
        CInstance* i = At(this->*c.object, c.at);
        EXPECT_EQ(Instance_CollidePoint(*i, c.px, c.py, false), c.box) << c.what;
        EXPECT_EQ(Instance_CollidePoint(*i, c.px, c.py, true), c.precise) << c.what;
        i->destroyed = true;
        EXPECT_FALSE(Instance_CollidePoint(*i, c.px, c.py, false)) << c.what;
    }
}

TEST_F(Collision, BoxesOfTheEdgeCases) {
    // Mirrored about x 100 with origin 16, pixel 0 lands at 116 and pixel 31 at 85. This is one
    // column to the right of the unmirrored 84..115.
    CInstance* c = Place(objCentred, 100, 0);
    c->SetXScale(-1);
    EXPECT_EQ(c->bbox_left, 85);
    EXPECT_EQ(c->bbox_right, 116);
    // The 10 by 2 bar turned 90 degrees stands upward from its origin: two columns, 50..51, and
    // ten rows, 41..50.
    CInstance* r = Place(objBar, 50, 50);
    r->SetAngle(90);
    EXPECT_EQ(r->bbox_left, 50);
    EXPECT_EQ(r->bbox_right, 51);
    EXPECT_EQ(r->bbox_top, 41);
    EXPECT_EQ(r->bbox_bottom, 50);
    // An empty precise mask keeps the inverted box (width - 1, height - 1, 0, 0).
    const CSprite* e = GameSprite(empty);
    // For the 4 by 3 sprite this is width - 1 = 3 and height - 1 = 2 as left and top, with right
    // and bottom at 0.
    EXPECT_EQ(e->bbox.left, 3);
    EXPECT_EQ(e->bbox.top, 2);
    EXPECT_EQ(e->bbox.right, 0);
    EXPECT_EQ(e->bbox.bottom, 0);
}

TEST_F(Collision, ShapesAgainstBoxAndPreciseMasks) {
    using Test = bool (*)(const CInstance&, double, double, double, double, bool);
    // Each case gives two corners of the shape's region, in either order. Against the box 10..17,
    // "ellipse with no corner in" has centre (5, 5) and radius 5, and its closest box point (10,
    // 10) lies sqrt(50) away. It misses although its region touches the box. "Ellipse level with
    // the box" reaches (10, 15), which is in the box but not a set pixel.
    struct RCase {
        const char* what;
        Test test;
        double x1, y1, x2, y2;
        bool box, precise;
    };
    // The diagonal instance at (10, 10): box 10..17 both ways, pixels (10 + k, 10 + k).
    const RCase cases[] = {
        {"rectangle off the diagonal", Instance_CollideRectangle, 14, 10, 17, 12, true, false},
        {"rectangle over it", Instance_CollideRectangle, 14, 13, 17, 15, true, true},
        {"rectangle corners swapped", Instance_CollideRectangle, 17, 15, 14, 13, true, true},
        {"rectangle touching right + 1", Instance_CollideRectangle, 18, 10, 20, 17, false, false},
        {"rectangle ending at left", Instance_CollideRectangle, 0, 0, 10, 10, true, true},
        {"rectangle ending short", Instance_CollideRectangle, 0, 0, 9.9, 10, false, false},
        {"ellipse off the diagonal", Instance_CollideEllipse, 10, 14, 13, 17, true, false},
        {"ellipse around (14, 14)", Instance_CollideEllipse, 12, 12, 16, 16, true, true},
        {"ellipse with no corner in", Instance_CollideEllipse, 0, 0, 10, 10, false, false},
        {"ellipse level with the box", Instance_CollideEllipse, 0, 10, 10, 20, true, false},
        {"flat ellipse is a rectangle", Instance_CollideEllipse, 12, 12, 16, 12, true, true},
        {"line missing the box", Instance_CollideLine, 0, 0, 5, 5, false, false},
        {"line through the box", Instance_CollideLine, 0, 20, 20, 0, true, true},
        {"line below the box columns", Instance_CollideLine, 0, 0, 40, 16, false, false},
        {"horizontal line", Instance_CollideLine, 10, 12, 17, 12, true, true},
        {"parallel line beside it", Instance_CollideLine, 10, 11, 17, 18, true, false},
        {"steep line from its corner", Instance_CollideLine, 10, 10, 13, 16, true, true},
        {"steep line beside it", Instance_CollideLine, 13, 10, 15, 14, true, false},
    };
    // One diagonal instance serves every case, checked first with its box and then with its
    // precise mask.
    CInstance* d = Place(objDiagonal, 10, 10);
    for (const RCase& c : cases) {
        EXPECT_EQ(c.test(*d, c.x1, c.y1, c.x2, c.y2, false), c.box) << c.what;
        EXPECT_EQ(c.test(*d, c.x1, c.y1, c.x2, c.y2, true), c.precise) << c.what;
    }
    // Once destroyed, the instance must miss every shape, even with box masks.
    d->destroyed = true;
    for (const RCase& c : cases) EXPECT_FALSE(c.test(*d, c.x1, c.y1, c.x2, c.y2, false));
}

TEST_F(Collision, InstanceAgainstInstance) {
    struct RCase {
        const char* what;
        int Collision::*a;
        RInstanceSetup at;
        int Collision::*b;
        RInstanceSetup bt;
        bool box, precise;
    };
    // Two 32 wide boxes at x 0 and x 32 cover 0..31 and 32..63, so they only touch and both tests
    // miss. At x 31 they share column 31. The diagonal (10 + k, 10 + k) and its mirror at x 18,
    // (18 - k, 10 + k), meet at k = 4 in pixel (14, 14). The 4 wide box scaled 3 covers 0..11, so
    // a box at x 11 overlaps it and one at x 12 does not.
    const RCase cases[] = {
        {"32 wide, touching",
         &Collision::objBox32,
         {"", 0, 0},
         &Collision::objBox32,
         {"", 32, 0},
         false,
         false},
        {"32 wide, one pixel in",
         &Collision::objBox32,
         {"", 0, 0},
         &Collision::objBox32,
         {"", 31, 0},
         true,
         true},
        {"diagonals one row apart",
         &Collision::objDiagonal,
         {"", 10, 10},
         &Collision::objDiagonal,
         {"", 10, 11},
         true,
         false},
        {"diagonals one step along",
         &Collision::objDiagonal,
         {"", 10, 10},
         &Collision::objDiagonal,
         {"", 11, 11},
         true,
         true},
        {"diagonal and its mirror cross",
         &Collision::objDiagonal,
         {"", 10, 10},
         &Collision::objDiagonal,
         {"", 18, 10, -1},
         true,
         true},
        {"rotated bar over a box",
         &Collision::objBar,
         {"", 50, 50, 1, 1, 90},
         &Collision::objBox4,
         {"", 48, 42},
         true,
         true},
        {"rotated bar beside a box",
         &Collision::objBar,
         {"", 50, 50, 1, 1, 90},
         &Collision::objBox4,
         {"", 52, 42},
         false,
         false},
        {"empty mask never precisely",
         &Collision::objEmpty,
         {"", 0, 0},
         &Collision::objBox32,
         {"", 0, 0},
         true,
         false},
        {"scaled box reaches",
         &Collision::objBox4,
         {"", 0, 0, 3, 3},
         &Collision::objBox4,
         {"", 11, 11},
         true,
         true},
        {"scaled box stops short",
         &Collision::objBox4,
         {"", 0, 0, 3, 3},
         &Collision::objBox4,
         {"", 12, 11},
         false,
         false},
    };
    // The precise result must hold in both orders. An instance never collides with itself, and
    // neither does a destroyed partner. a is destroyed last so that it does not meet the next
    // case's instances.
    for (const RCase& c : cases) {
        CInstance* a = At(this->*c.a, c.at);
        CInstance* b = At(this->*c.b, c.bt);
        EXPECT_EQ(Instance_CollideInstance(*a, *b, false), c.box) << c.what;
        EXPECT_EQ(Instance_CollideInstance(*a, *b, true), c.precise) << c.what;
        EXPECT_EQ(Instance_CollideInstance(*b, *a, true), c.precise) << c.what;
        EXPECT_FALSE(Instance_CollideInstance(*a, *a, false)) << c.what;
        b->destroyed = true;
        EXPECT_FALSE(Instance_CollideInstance(*a, *b, false)) << c.what;
        a->destroyed = true;
    }
}

TEST_F(Collision, MaskChosenByMaskIndexAndImage) {
    struct RCase {
        double image;
        int expectedColumn; // the pixel of row 0 that the chosen mask sets
    };
    // Separate masks: image k sets pixel (k, 0); image_index is floored, then taken modulo
    // the image count with a negative remainder made positive.
    const RCase cases[] = {{0, 0}, {1.99, 1}, {5.7, 1}, {-1, 3}, {-4.5, 3}, {7, 3}};
    // Worked through the rule: 5.7 floors to 5, and 5 mod 4 gives 1. -4.5 floors to -5, whose
    // remainder -1 becomes 3. 7 mod 4 gives 3.
    for (const RCase& c : cases) {
        CInstance* i = Place(objFour, 0, 0);
        i->image_index = c.image;
        // Every column of row 0 is checked with the precise test, so exactly the expected column
        // must hit.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Instance_CollidePoint(*i, x, 0, true), x == c.expectedColumn)
                << c.image << " at " << x;
        i->destroyed = true;
    }
    // The mask index overrides the sprite; a missing mask sprite falls back to none at all.
    CInstance* i = Place(objBox32, 0, 0);
    // With its own sprite, the full 32 box hits (5, 0) precisely.
    EXPECT_TRUE(Instance_CollidePoint(*i, 5, 0, true));
    // With the diagonal as mask, (5, 0) misses and (5, 5) hits, although the sprite is still the
    // 32 box.
    i->SetMask(diagonal);
    EXPECT_FALSE(Instance_CollidePoint(*i, 5, 0, true));
    EXPECT_TRUE(Instance_CollidePoint(*i, 5, 5, true));
    EXPECT_FALSE(Instance_CollidePoint(*i, 9, 9, true)); // the box follows the mask
    // With neither a mask nor a sprite, the precise test misses even far away, while the box test
    // still reports a hit at (-100000, -100000).
    i->SetMask(-1);
    i->SetSprite(-1);
    EXPECT_FALSE(Instance_CollidePoint(*i, -100000, -100000, true));
    EXPECT_TRUE(Instance_CollidePoint(*i, -100000, -100000, false));
}

} // namespace
