/*
 * Tests the room record's reader and writer. Each test builds the byte image of a room with the
 * Bytes builder, reads it into a CRoom through a FakeLoader context, checks the fields, and
 * compares Written(r) against the original bytes. RoomBytes lays out a whole record in this order:
 * header fields, a counted list of layers, a views flag followed by counted views of thirteen
 * integers each, then two instances and one tile. LayerBytes writes a single layer in the field
 * order the reader expects. The cases cover hand-computed values, default round trips, scales
 * taken from the loader's background sizes, count limits, counts larger than the data, a wrong
 * version, and how real positions are stored as integers.
 */
#include "Record_Bytes.h"

#include "data/Room_Main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quarrow;
using quarrow::test::Bytes;
using quarrow::test::FakeLoader;
using quarrow::test::Written;

namespace {

// One layer as stored, with the same field order as LayerBytes. Its defaults (invisible,
// background -1, tiling on, no stretch) fill every unused layer slot, and they must read back as
// CBack().
struct Layer {
    bool visible = false, foreground = false;
    int32_t background = -1, x = 0, y = 0;
    bool htile = true, vtile = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};

void LayerBytes(Bytes& b, const Layer& l) {
    b.B(l.visible).B(l.foreground).I(l.background).I(l.x).I(l.y).B(l.htile).B(l.vtile);
    b.I(l.hspeed).I(l.vspeed).B(l.stretch);
}

// A room record of `width` x 480 with the given layers (the rest default) and default views.
Bytes RoomBytes(int32_t width, const std::vector<Layer>& layers, int32_t layerCount = 8,
                int32_t viewCount = 8) {
    // The leading 541 is the version the reader checks, which WrongVersionFails shows by altering
    // its first byte. The fields after it are caption, width, height 480, speed 60, persistent,
    // colour 255, showColour false and creation code.
    Bytes b;
    b.I(541).S("Level 1").I(width).I(480).I(60).B(true).I(255).B(false).S("score = 0");
    b.I(layerCount);
    // Slots past layers.size() get a default Layer. With layerCount -1 the loop writes nothing,
    // and the count test expects that record to be accepted.
    for (int32_t i = 0; i < layerCount; ++i)
        LayerBytes(b, size_t(i) < layers.size() ? layers[size_t(i)] : Layer());
    b.B(true).I(viewCount);
    for (int32_t i = 0; i < viewCount; ++i) {
        // Only view 0 is visible, and every view then gets the same thirteen integers.
        b.B(i == 0);
        for (int32_t v : {0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1}) b.I(v);
    }
    // Instance count 2, each written as x, y, object, id and creation code.
    b.I(2);
    b.I(10).I(20).I(0).I(100001).S("");
    b.I(-5).I(7).I(42).I(100002).S("hp = 3"); // object 42 need not exist
    b.I(1);
    // One tile of nine integers. The test checks x 32, y 64, background 3, top 16, depth 1000000
    // and id 10000001. Since Written(r) matches these bytes, xscale, blend and visible are not
    // stored and must come back at their defaults.
    b.I(32).I(64).I(3).I(0).I(16).I(16).I(16).I(1000000).I(10000001);
    return b;
}

// Stored integers come back as doubles, so comparing against -3.0 or 1000000.0 checks the
// conversion. blend 16777215 and alpha 1 are not in the record and must come from defaults.
TEST(RoomRecord, HandComputedRoomReadsAndWritesBack) {
    Layer sky;
    sky.visible = true;
    sky.background = 2;
    sky.x = -3;
    sky.y = 4;
    sky.htile = false;
    sky.hspeed = -2;
    sky.vspeed = 1;
    Bytes b = RoomBytes(800, {sky});
    CStream s = b.Stream();
    FakeLoader loader;
    CRoom r;
    ASSERT_TRUE(r.Read(s, loader.Context()));
    // Remaining 0 shows the reader consumed exactly the record's bytes.
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(r.caption, "Level 1");
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.speed, 60);
    EXPECT_TRUE(r.persistent);
    EXPECT_EQ(r.colour, 255);
    EXPECT_FALSE(r.showColour);
    EXPECT_EQ(r.creationCode, "score = 0");
    const CBack& l = r.backgrounds[0];
    EXPECT_TRUE(l.visible);
    EXPECT_EQ(l.background, 2);
    EXPECT_EQ(l.x, -3.0);
    EXPECT_EQ(l.y, 4.0);
    EXPECT_FALSE(l.tileHorizontal);
    EXPECT_EQ(l.hspeed, -2.0);
    EXPECT_EQ(l.blend, 16777215);
    EXPECT_EQ(l.alpha, 1.0);
    EXPECT_EQ(r.backgrounds[7], CBack());
    EXPECT_TRUE(r.viewsEnabled);
    EXPECT_TRUE(r.views[0].visible);
    EXPECT_EQ(r.views[1], CView());
    ASSERT_EQ(r.instances.size(), 2u);
    EXPECT_EQ(r.instances[1], (RRoomInstance{-5, 7, 42, 100002, "hp = 3"}));
    ASSERT_EQ(r.tiles.size(), 1u);
    const RTile& t = r.tiles[0];
    EXPECT_EQ(t.x, 32.0);
    EXPECT_EQ(t.y, 64.0);
    EXPECT_EQ(t.background, 3);
    EXPECT_EQ(t.top, 16);
    EXPECT_EQ(t.depth, 1000000.0);
    EXPECT_EQ(t.id, 10000001);
    EXPECT_EQ(t.xscale, 1.0);
    EXPECT_EQ(t.blend, 16777215);
    EXPECT_TRUE(t.visible);
    EXPECT_EQ(Written(r), b.b);
}

// back is preloaded with a nonzero width and three tiles. The equality therefore shows that Read
// overwrites every field and replaces the tile list instead of appending to it.
TEST(RoomRecord, DefaultRoomRoundTrips) {
    CRoom r;
    CStream s;
    r.Write(s);
    s.Seek(0);
    FakeLoader loader;
    CRoom back;
    back.width = 1;
    back.tiles.resize(3);
    ASSERT_TRUE(back.Read(s, loader.Context()));
    EXPECT_EQ(back, r);
}

// Worked case: a 640x480 room over a 200x240 background gives xscale 640/200 = 3.2 and yscale
// 480/240 = 2. A background the loader doesn't know leaves both at 1.0. Zero width keeps xscale at
// 1.0, while height 960 still gives 480/960 = 0.5. With stretch off, the sizes are ignored.
TEST(RoomRecord, StretchedLayerScales) {
    struct Case {
        const char* what;
        bool stretch;
        std::map<int, std::pair<int, int>> backgrounds;
        double xscale, yscale;
    };
    std::vector<Case> cases = {
        {"640 over 200 wide", true, {{5, {200, 240}}}, 3.2, 2.0},
        {"missing background", true, {}, 1.0, 1.0},
        {"zero width only", true, {{5, {0, 960}}}, 1.0, 0.5},
        {"stretch off", false, {{5, {200, 240}}}, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        Layer l;
        l.background = 5;
        l.stretch = c.stretch;
        Bytes b = RoomBytes(640, {Layer(), Layer(), l});
        CStream s = b.Stream();
        FakeLoader loader;
        loader.backgrounds = c.backgrounds;
        CRoom r;
        ASSERT_TRUE(r.Read(s, loader.Context())) << c.what;
        EXPECT_DOUBLE_EQ(r.backgrounds[2].xscale, c.xscale) << c.what;
        EXPECT_DOUBLE_EQ(r.backgrounds[2].yscale, c.yscale) << c.what;
        EXPECT_EQ(r.backgrounds[2].stretch, c.stretch) << c.what;
        // Layer 1 isn't stretched and keeps scale 1, so scaling is decided per layer.
        EXPECT_EQ(r.backgrounds[1].xscale, 1.0) << c.what;
        // The scales are derived only on read, and writing still emits the original bytes.
        EXPECT_EQ(Written(r), b.b) << c.what;
    }
}

// Up to 8 layers or views are accepted and negative counts read as none, while 9 fails. All eight
// background slots exist anyway, and the unfilled ones stay at default.
TEST(RoomRecord, LayerAndViewCountsAboveEightFail) {
    FakeLoader loader;
    for (auto [layers, views, ok] :
         {std::tuple{9, 8, false}, std::tuple{8, 9, false}, std::tuple{8, 8, true},
          std::tuple{3, 2, true}, std::tuple{-1, 0, true}}) {
        CStream s = RoomBytes(640, {}, layers, views).Stream();
        CRoom r;
        EXPECT_EQ(r.Read(s, loader.Context()), ok) << layers << " " << views;
        if (ok) {
            EXPECT_EQ(s.Remaining(), 0u);
        }
        if (ok) {
            EXPECT_EQ(r.backgrounds[7], CBack());
        }
    }
    // A layer count of INT32_MAX is above the limit, so Read returns false even though nothing
    // follows.
    CStream huge =
        Bytes().I(541).S("").I(640).I(480).I(30).B(false).I(0).B(true).S("").I(INT32_MAX).Stream();
    CRoom r;
    EXPECT_FALSE(r.Read(huge, loader.Context()));
}

TEST(RoomRecord, HugeCountsFailBeforeAllocating) {
    FakeLoader loader;
    Bytes head;
    // A minimal header: zero layers, views disabled and zero views. The instance count comes next.
    head.I(541).S("").I(640).I(480).I(30).B(false).I(0).B(true).S("").I(0).B(false).I(0);
    Bytes instances = head;
    // An instance count of INT32_MAX with only eight bytes behind it must throw StreamError.
    instances.I(INT32_MAX).I(0).I(0);
    CStream a = instances.Stream();
    CRoom r;
    EXPECT_THROW(r.Read(a, loader.Context()), StreamError);
    Bytes tiles = head;
    // Zero instances and one tile, but only 35 bytes where a tile needs nine 4-byte integers (36),
    // so the read runs out and throws.
    tiles.I(0).I(1).Raw(std::vector<uint8_t>(35, 0));
    CStream t = tiles.Stream();
    EXPECT_THROW(r.Read(t, loader.Context()), StreamError);
}

TEST(RoomRecord, WrongVersionFails) {
    Bytes b = RoomBytes(640, {});
    b.b[0] = 0x1C; // 540
    CStream s = b.Stream();
    FakeLoader loader;
    CRoom r;
    EXPECT_FALSE(r.Read(s, loader.Context()));
}

// Doubles are written as int32 values. They round to nearest with ties to even (2.5 -> 2, 3.5 ->
// 4, -2.5 -> -2), NaN is stored as 0, and values out of range, infinity included, clamp to
// INT32_MIN or INT32_MAX. Both a layer's x and a tile's depth go through this conversion.
TEST(RoomRecord, RealPositionsAreStoredRoundedAndSaturated) {
    struct Case {
        double value;
        int32_t stored;
    };
    for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-0.6, -1},
                   Case{std::nan(""), 0}, Case{1e300, INT32_MAX}, Case{-1e300, INT32_MIN},
                   Case{std::numeric_limits<double>::infinity(), INT32_MAX}}) {
        CRoom r;
        r.backgrounds[0].x = c.value;
        RTile t;
        t.depth = c.value;
        r.tiles.push_back(t);
        CStream s;
        r.Write(s);
        s.Seek(0);
        FakeLoader loader;
        CRoom back;
        ASSERT_TRUE(back.Read(s, loader.Context()));
        EXPECT_EQ(back.backgrounds[0].x, double(c.stored)) << c.value;
        EXPECT_EQ(back.tiles[0].depth, double(c.stored)) << c.value;
    }
}

} // namespace
