// One instance: motion components, bounding box, alarms and the stream form.
#include "World_Fixture.h"

#include "data/Support_Stream.h"

#include <cmath>
#include <cstring>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// The fixture adds nothing to WorldTest; each test registers its sprites and objects, calls Start,
// and only then places instances.
class Instance : public WorldTest {};

TEST_F(Instance, ComponentsAndPolarFollowEachOther) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    // Speed is the hypotenuse of 3 and 4, so 5, and direction is atan2(4, 3) in degrees, about
    // 53.13: a negative vspeed points up, which counts as a positive angle.
    Run(a, "hspeed = 3; vspeed = -4");
    EXPECT_EQ(a->speed, 5);
    EXPECT_NEAR(a->direction, 53.13010235415598, 1e-12);

    // The cosine residue of 90 degrees is snapped away.
    Run(a, "speed = 0; direction = 90; speed = 5");
    // At speed 5 and direction 90, hspeed is 5 * cos(90) and vspeed is -5 * sin(90); the sign is
    // flipped because y grows downward.
    EXPECT_EQ(a->hspeed, 0);
    EXPECT_EQ(a->vspeed, -5);
    EXPECT_FALSE(std::signbit(a->hspeed) && a->hspeed != 0);

    // -90 is brought into 0..360 as 270, which points down, so vspeed turns positive.
    Run(a, "direction = -90");
    EXPECT_EQ(a->direction, 270);
    EXPECT_EQ(a->hspeed, 0);
    EXPECT_EQ(a->vspeed, 5);
    // 720 is two whole turns and wraps to 0, which puts all of the speed into hspeed.
    Run(a, "direction = 720");
    EXPECT_EQ(a->direction, 0);
    EXPECT_EQ(a->hspeed, 5);
}

TEST_F(Instance, WritingTheSameSpeedKeepsComponentsSetDirectly) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    // A tiny hspeed snaps the derived speed to 0; writing speed 0 again changes nothing.
    Run(a, "hspeed = 0.00005");
    EXPECT_EQ(a->speed, 0);
    // The value written equals the current speed, so the components are not rebuilt from speed and
    // direction, and the tiny hspeed survives.
    Run(a, "speed = 0");
    EXPECT_EQ(a->hspeed, 0.00005);
    // A different speed does rebuild them, and with direction 0 all of it goes to hspeed.
    Run(a, "speed = 2");
    EXPECT_EQ(a->hspeed, 2);
}

TEST_F(Instance, UpdatePolarOnTheAxes) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    struct Case {
        double h, v, direction, speed;
    } cases[] = {
        {0, 2, 270, 2}, {0, -2, 90, 2}, {0, 0, 0, 0}, {-1, 0, 180, 1}, {1, 1, 315, std::sqrt(2.0)}};
    for (const Case& c : cases) {
        a->hspeed = c.h;
        a->vspeed = c.v;
        a->UpdatePolar();
        EXPECT_EQ(a->direction, c.direction) << c.h << "," << c.v;
        EXPECT_DOUBLE_EQ(a->speed, c.speed) << c.h << "," << c.v;
    }
    a->hspeed = a->vspeed = 0;
    // From rest, AddMotion(180, 2) adds -2 to hspeed, and direction and speed are derived again
    // from the new components.
    a->AddMotion(180, 2);
    EXPECT_EQ(a->hspeed, -2);
    EXPECT_EQ(a->direction, 180);
    EXPECT_EQ(a->speed, 2);
}

struct Box {
    int left, top, right, bottom;
};

// Gathers the four box fields so that each case below compares against one literal.
Box BoxOf(const CInstance* i) {
    return Box{i->bbox_left, i->bbox_top, i->bbox_right, i->bbox_bottom};
}

TEST_F(Instance, BoundingBoxOfScaledAndRotatedSprites) {
    // A 32 x 32 sprite with origin (16, 16) placed at (100, 100) spans 100 - 16 = 84 to 84 + 31 =
    // 115 on each axis, with both ends inclusive.
    const int spr = AddSprite(32, 32, 16, 16);
    const int obj = AddObject("obj", spr);
    const int bare = AddObject("bare");
    Start();
    CInstance* a = Place(obj, 100, 100);
    // xscale 2 doubles the width to 64 and the offset to 32, giving 100 - 32 = 68 to 68 + 63 =
    // 131; a negative scale shifts that axis one pixel right or down, as does an angle of 90 for y
    // and 180 for both.
    struct Case {
        double xscale, yscale, angle;
        Box box;
    } cases[] = {
        {1, 1, 0, {84, 84, 115, 115}},
        // Mirrored: the example's 85..116, the pixels the collision mapping reads.
        {-1, 1, 0, {85, 84, 116, 115}},
        {2, 1, 0, {68, 84, 131, 115}},
        {-2, -1, 0, {69, 85, 132, 116}},
        {1, 1, 90, {84, 85, 115, 116}},
        {1, 1, 180, {85, 85, 116, 116}},
    };
    for (const Case& c : cases) {
        a->SetXScale(c.xscale);
        a->SetYScale(c.yscale);
        // The box is read right after the three setters, with no step run in between, so the
        // setters themselves keep it current.
        a->SetAngle(c.angle);
        Box b = BoxOf(a);
        EXPECT_EQ(b.left, c.box.left) << c.xscale << " " << c.yscale << " " << c.angle;
        EXPECT_EQ(b.top, c.box.top) << c.xscale << " " << c.yscale << " " << c.angle;
        EXPECT_EQ(b.right, c.box.right) << c.xscale << " " << c.yscale << " " << c.angle;
        EXPECT_EQ(b.bottom, c.box.bottom) << c.xscale << " " << c.yscale << " " << c.angle;
    }
    CInstance* none = Place(bare, 5, 5);
    // An object with neither sprite nor mask gets -100000 on all four sides.
    EXPECT_EQ(none->bbox_left, -100000);
    EXPECT_EQ(none->bbox_top, -100000);
    EXPECT_EQ(none->bbox_right, -100000);
    EXPECT_EQ(none->bbox_bottom, -100000);
    // A mask sprite gives the box even without a sprite of its own.
    none->SetMask(spr);
    // The mask's origin and width apply at (5, 5): 5 - 16 = -11 to -11 + 31 = 20.
    EXPECT_EQ(none->bbox_left, 5 - 16);
    EXPECT_EQ(none->bbox_right, 5 + 15);
}

// The box must hold exactly the room pixels that the collision mapping
// mx = floor((px - x) / scale + origin) sends into the mask, for either sign of the scale
// (scales that put the mask's edges on whole pixels, where rounding plays no part).
TEST_F(Instance, BoundingBoxMatchesTheCollisionMapping) {
    const int spr = AddSprite(20, 12, 8, 4);
    const int obj = AddObject("obj", spr);
    Start();
    CInstance* a = Place(obj, 50, 40);
    for (double scale : {1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 4.0, -4.0}) {
        a->SetXScale(scale);
        // The y scale takes the opposite sign, so each pass tests one sign on each axis and the
        // whole loop tests both signs on both axes.
        a->SetYScale(-scale);
        // Sentinels that the scan narrows to the first and last room pixel mapped into the mask.
        int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
        for (int p = -200; p < 300; ++p) {
            // Example at scale 2: floor((p - 50) / 2 + 8) lies in 0..19 for p - 50 from -16 to 23,
            // so the box runs from 34 to 73.
            const double mx = std::floor((p - 50) / scale + 8);
            if (mx >= 0 && mx < 20) minX = std::min(minX, p), maxX = std::max(maxX, p);
            // The same mapping on y, with scale -scale, origin 4 and a mask 12 high.
            const double my = std::floor((p - 40) / -scale + 4);
            if (my >= 0 && my < 12) minY = std::min(minY, p), maxY = std::max(maxY, p);
        }
        EXPECT_EQ(a->bbox_left, minX) << scale;
        EXPECT_EQ(a->bbox_right, maxX) << scale;
        EXPECT_EQ(a->bbox_top, minY) << scale;
        EXPECT_EQ(a->bbox_bottom, maxY) << scale;
    }
}

TEST_F(Instance, WritingXMovesTheBoxAndKeepsY) {
    const int spr = AddSprite(8, 8, 0, 0);
    const int obj = AddObject("obj", spr);
    Start();
    CInstance* a = Place(obj, 10, 20);
    // The box moves with x: its 8 wide span ends at 30 + 7 = 37, while y and the top stay as
    // placed.
    Run(a, "x = 30");
    EXPECT_EQ(a->y, 20);
    EXPECT_EQ(a->bbox_left, 30);
    EXPECT_EQ(a->bbox_right, 37);
    EXPECT_EQ(a->bbox_top, 20);
}

TEST_F(Instance, SpriteChangeResetsAnImageIndexBeyondItsImages) {
    const int four = AddSprite(4, 4, 0, 0, 4);
    const int two = AddSprite(4, 4, 0, 0, 2);
    const int obj = AddObject("obj", four);
    Start();
    CInstance* a = Place(obj);
    a->image_index = 3.5;
    // 3.5 lies within the four images, so keeping the same sprite leaves the index as it is.
    a->SetSprite(four);
    EXPECT_EQ(a->image_index, 3.5);
    // The two image sprite ends below index 2, so 3.5 is out of range and resets to 0.
    a->SetSprite(two);
    EXPECT_EQ(a->image_index, 0);
    a->image_index = 1.9;
    a->SetSprite(-1); // no sprite: no images
    EXPECT_EQ(a->image_index, 0);
}

TEST_F(Instance, AlarmsOutsideTheRange) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    // The writes at 12 and 40 fall outside the alarms and are dropped, and reading alarm[12]
    // answers -1 rather than failing.
    EXPECT_EQ(Run(a, "alarm[12] = 5; alarm[40] = 6; return alarm[12]").Real(), -1);
    // Every slot still holds -1, so neither stray write landed in a valid alarm.
    for (int i = 0; i < CInstance::kAlarmCount; ++i) EXPECT_EQ(a->alarm[i], -1);
    EXPECT_EQ(Run(a, "alarm[11] = 7; return alarm[11]").Real(), 7);
}

TEST_F(Instance, StreamFormRoundTripsWithTheBoxAsLeftRightTopBottom) {
    const int spr = AddSprite(8, 6, 1, 2);
    const int obj = AddObject("obj", spr);
    Start();
    CInstance* a = Place(obj, 10, 20);
    a->alarm[3] = 9;
    a->path_index = 2;
    a->pathOriginX = 4.5;
    a->timeline_loop = true;
    a->creationCode = "x = 1";
    a->destroyed = true;
    Run(a, "v = 42; w[3] = \"s\"");
    CStream s;
    a->Write(s);

    // id, sprite, six reals, blend, mask, depth, thirteen reals: then the box.
    const size_t boxAt = 4 + 4 + 6 * 8 + 4 + 4 + 8 + 13 * 8;
    int32_t box[4];
    // memcpy reads the four int32_t values without assuming that the buffer is aligned for them.
    std::memcpy(box, s.Bytes().data() + boxAt, sizeof box);
    EXPECT_EQ(box[0], a->bbox_left);
    EXPECT_EQ(box[1], a->bbox_right);
    EXPECT_EQ(box[2], a->bbox_top);
    EXPECT_EQ(box[3], a->bbox_bottom);
    // With an 8 x 6 sprite at origin (1, 2) placed at (10, 20), the box is 9..16 by 18..23; right
    // 16 differs from top 18, so a stream that stored top before right fails the checks above.
    EXPECT_NE(a->bbox_right, a->bbox_top);

    CInstance b;
    s.Seek(0);
    ASSERT_TRUE(b.Read(s));
    EXPECT_EQ(s.Remaining(), 0u);
    CStream again;
    b.Write(again);
    // A byte-for-byte match after rewriting covers the fields that are not checked one by one,
    // such as the variables v and w.
    EXPECT_EQ(again.Bytes(), s.Bytes());
    EXPECT_EQ(b.alarm[3], 9);
    EXPECT_EQ(b.creationCode, "x = 1");
    EXPECT_TRUE(b.destroyed);

    // A truncated record throws rather than reading on.
    CStream cut(std::vector<uint8_t>(s.Bytes().begin(), s.Bytes().begin() + 100));
    CInstance c;
    EXPECT_THROW(c.Read(cut), StreamError);
}

} // namespace
