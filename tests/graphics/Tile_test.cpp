// Tiles of the running room through the script functions: containment edges and rounding,
// foreground rules, ids, missing tiles and backgrounds, the cached index, and the layer
// functions.
#include "Run_Fixture.h"

#include "data/Background_Class.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Gives the game one background and one object, lets each test add tiles to room 0's resource
// before Begin starts the room, and reads the running room's tile list back as text for
// comparison.
class Tiles : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        game.backgrounds.Append(std::make_unique<CBackground>(), "bg");
        object = AddObject("o");
        // With 10000002 as the last id handed out, tile_add starts at 10000003.
        game.lastTileId = 10000002;
    }
    // A tile of the room resource: background 0, part (0, 0, w, h).
    void AddTile(int32_t id, double x, double y, int32_t w, int32_t h, double depth) {
        // Only the resource list is written, so tiles added after Begin reach the running room
        // only if its list is copied again.
        RTile t;
        t.id = id;
        t.x = x;
        t.y = y;
        t.background = 0;
        t.width = w;
        t.height = h;
        t.depth = depth;
        game.rooms.Get(0)->tiles.push_back(t);
    }
    void Begin() {
        Start();
        self = Place(object);
    }
    double Real(const std::string& code) { return Run(self, code).Real(); }
    // The list as "id@x,y,depth" (with "h" for a hidden tile), in list order.
    std::string List() const {
        // Position and depth are cut to integers, so a depth of 1000.000001 prints as 1000.
        std::string s;
        for (const RTile& t : room->tiles) {
            if (!s.empty()) s += " ";
            s += std::to_string(t.id) + "@" + std::to_string(int(t.x)) + "," +
                 std::to_string(int(t.y)) + "," + std::to_string(int(t.depth)) +
                 (t.visible ? "" : "h");
        }
        return s;
    }

    int object = -1;
    CInstance* self = nullptr;
};

TEST_F(Tiles, FindExcludesTheRightEdgeDeleteAtIncludesIt) {
    AddTile(7, 0, 0, 16, 16, 5);
    Begin();
    EXPECT_EQ(Real("return tile_find(16, 0, false)"), -1);
    EXPECT_EQ(Real("return tile_find(15, 15, false)"), 7);
    EXPECT_EQ(Real("return tile_find(0, 16, false)"), -1);
    // The point is rounded first: 15.5 goes to 16, 14.5 to 14.
    EXPECT_EQ(Real("return tile_find(15.5, 0, false)"), -1);
    EXPECT_EQ(Real("return tile_find(15.49, 0, false)"), 7);
    // -0.5 rounds to 0, which lies inside.
    EXPECT_EQ(Real("return tile_find(-0.5, 0, false)"), 7);
    Run(self, "tile_delete_at(17, 16, false)");
    EXPECT_EQ(List(), "7@0,0,5");
    // 16.4 rounds to 16, and tile_delete_at takes the right and bottom edges, so the corner at
    // (16, 16) still hits the tile.
    Run(self, "tile_delete_at(16.4, 16, false)");
    EXPECT_EQ(List(), "");
}

TEST_F(Tiles, DepthZeroCountsAsBackgroundForFindingAndBothForDeleting) {
    AddTile(1, 0, 0, 16, 16, 0);
    AddTile(2, 0, 0, 16, 16, -1);
    AddTile(3, 0, 0, 16, 16, 0);
    Begin();
    // Without the foreground flag, tile 1 is the first depth-0 tile in the list; with the flag,
    // the depth -1 tile is found.
    EXPECT_EQ(Real("return tile_find(4, 4, false)"), 1);
    EXPECT_EQ(Real("return tile_find(4, 4, true)"), 2);
    Run(self, "tile_delete_at(4, 4, true)");
    EXPECT_EQ(List(), ""); // depth 0 goes with the foreground too
    // The resource now holds tiles 1, 2, 3 and 4, and the running list is refilled by copying it.
    room->tiles.clear();
    AddTile(4, 0, 0, 16, 16, 0);
    room->tiles = game.rooms.Get(0)->tiles;
    // A background deletion takes every depth-0 tile, tiles 1, 3 and 4, and leaves only the
    // negative one.
    Run(self, "tile_delete_at(4, 4, false)");
    EXPECT_EQ(List(), "2@0,0,-1");
}

TEST_F(Tiles, AddedTilesTakeConsecutiveNewIds) {
    AddTile(10000001, 0, 0, 16, 16, 0);
    AddTile(10000002, 0, 0, 16, 16, 0);
    Begin();
    // The arguments are background, left, top, width, height, x, y and depth; left 1.4 becomes 1,
    // top 2.6 becomes 3, width 8.5 becomes 8 and height 9.5 becomes 10, as the sums 31 and 1008
    // below check.
    EXPECT_EQ(Real("return tile_add(0, 1.4, 2.6, 8.5, 9.5, 30, 40, 100)"), 10000003);
    EXPECT_EQ(Real("return tile_add(0, 0, 0, 4, 4, 0, 0, 0)"), 10000004);
    EXPECT_EQ(World().lastTileId, 10000004);
    EXPECT_EQ(Real("return tile_get_left(10000003) + 10 * tile_get_top(10000003)"), 31);
    EXPECT_EQ(Real("return tile_get_width(10000003) + 100 * tile_get_height(10000003)"), 1008);
    EXPECT_EQ(Real("return tile_get_x(10000003) + 100 * tile_get_y(10000003)"), 4030);
    EXPECT_EQ(Real("return tile_get_depth(10000003)"), 100);
    // New tiles start with scale 1, white blend 16777215, alpha 1 and visible.
    EXPECT_EQ(Real("return tile_get_xscale(10000003) + tile_get_yscale(10000003)"), 2);
    EXPECT_EQ(Real("return tile_get_blend(10000003)"), 16777215);
    EXPECT_EQ(Real("return tile_get_alpha(10000003) + tile_get_visible(10000003)"), 2);
    EXPECT_EQ(Real("return tile_get_background(10000003)"), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Tiles, MissingBackgroundIsReportedAndNothingChanges) {
    AddTile(5, 0, 0, 16, 16, 0);
    Begin();
    EXPECT_EQ(Real("return tile_add(1, 0, 0, 4, 4, 0, 0, 0)"), -1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Background does not exist."), std::string::npos) << errors[0];
    // A failed tile_add uses up no id.
    EXPECT_EQ(World().lastTileId, 10000002);
    Run(self, "tile_set_background(5, -1)");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("Background does not exist."), std::string::npos) << errors[1];
    EXPECT_EQ(room->tiles[0].background, 0);
}

TEST_F(Tiles, DeletedTileIsReportedByGettersAndSetters) {
    AddTile(5, 3, 4, 16, 16, 0);
    Begin();
    EXPECT_EQ(Real("return tile_exists(5)"), 1);
    Run(self, "tile_delete(5)");
    EXPECT_EQ(Real("return tile_exists(5)"), 0);
    EXPECT_TRUE(errors.empty());
    // Getters on a deleted tile return 0, or -1 for the background, and each one reports an error;
    // with the setter and the second delete that makes four.
    EXPECT_EQ(Real("return tile_get_x(5)"), 0);
    EXPECT_EQ(Real("return tile_get_background(5)"), -1);
    Run(self, "tile_set_depth(5, 3); tile_delete(5)");
    ASSERT_EQ(errors.size(), 4u);
    for (const std::string& e : errors)
        EXPECT_NE(e.find("Tile does not exist."), std::string::npos) << e;
}

TEST_F(Tiles, SettersChangeOnlyTheirTile) {
    AddTile(1, 0, 0, 16, 16, 0);
    AddTile(2, 0, 0, 16, 16, 0);
    Begin();
    Run(self, "tile_set_position(2, 5.5, 6); tile_set_depth(2, -7); tile_set_visible(2, 0.4);"
              "tile_set_region(2, 1.5, 2.5, 3.5, 4.4); tile_set_scale(2, -1, 2);"
              "tile_set_blend(2, c_red); tile_set_alpha(2, 0.25)");
    const RTile& t = room->tiles[1];
    EXPECT_EQ(t.x, 5.5);
    EXPECT_EQ(t.y, 6);
    EXPECT_EQ(t.depth, -7);
    EXPECT_FALSE(t.visible);
    // The region is rounded half to even: 1.5 and 2.5 both give 2, 3.5 gives 4 and 4.4 gives 4;
    // visible 0.4 counts as false.
    EXPECT_EQ(t.left, 2);
    EXPECT_EQ(t.top, 2);
    EXPECT_EQ(t.width, 4);
    EXPECT_EQ(t.height, 4);
    EXPECT_EQ(t.xscale, -1);
    EXPECT_EQ(t.yscale, 2);
    EXPECT_EQ(t.blend, 255);
    EXPECT_EQ(t.alpha, 0.25);
    // Tile 1 still equals its resource copy.
    EXPECT_EQ(room->tiles[0], game.rooms.Get(0)->tiles[0]);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Tiles, CachedIndexFollowsTheList) {
    AddTile(1, 0, 0, 16, 16, 0);
    AddTile(2, 10, 0, 16, 16, 0);
    AddTile(3, 20, 0, 16, 16, 0);
    Begin();
    EXPECT_EQ(room->TileIndex(2), 1);
    // Deleting index 0 shifts the list, so the cached index 1 now holds tile 3; the lookups below
    // must still find the right tiles.
    room->DeleteTileAt(0);
    // The cached index now holds tile 3; tile 2 is found again.
    EXPECT_EQ(Real("return tile_get_x(2)"), 10);
    EXPECT_EQ(Real("return tile_get_x(3)"), 20);
    // Indexes outside the list are ignored.
    room->DeleteTileAt(5);
    room->DeleteTileAt(-1);
    EXPECT_EQ(List(), "2@10,0,0 3@20,0,0");
    room->ClearTiles();
    EXPECT_EQ(room->TileIndex(3), -1);
}

TEST_F(Tiles, LayerDepthMovesTilesThatLayerFindThenFinds) {
    AddTile(1, 0, 0, 16, 16, 1000);
    AddTile(2, 0, 0, 16, 16, 10);
    Begin();
    Run(self, "tile_layer_depth(1000, 10)");
    EXPECT_EQ(Real("return tile_layer_find(10, 4, 4)"), 1);
    EXPECT_EQ(Real("return tile_layer_find(1000, 4, 4)"), -1);
}

struct RLayerCase {
    const char* code;
    const char* list;  // the list afterwards
    double result = 0; // the code's result
};

TEST_F(Tiles, LayerFunctions) {
    // Tiles 1 and 2 overlap at depth 1000; 3 lies under them at depth 10; 4 is a hair deeper
    // than 1000.
    AddTile(1, 0, 0, 16, 16, 1000);
    AddTile(2, 8, 8, 16, 16, 1000);
    AddTile(3, 0, 0, 16, 16, 10);
    AddTile(4, 0, 0, 16, 16, 1000.000001);
    const std::vector<RTile> start = game.rooms.Get(0)->tiles;
    // Layer functions match the depth exactly, so tile 4 never changes in any case;
    // tile_layer_find and tile_layer_delete_at use real coordinates without rounding and leave out
    // the right and bottom edges, so (16, 16) hits only tile 2, whereas tile_delete_at(24, 24)
    // takes tile 2 at its corner.
    const RLayerCase cases[] = {
        {"tile_layer_hide(1000)", "1@0,0,1000h 2@8,8,1000h 3@0,0,10 4@0,0,1000"},
        {"tile_layer_hide(1000); tile_layer_show(1000)",
         "1@0,0,1000 2@8,8,1000 3@0,0,10 4@0,0,1000"},
        {"tile_layer_delete(1000)", "3@0,0,10 4@0,0,1000"},
        {"tile_layer_shift(1000, 5, -2)", "1@5,-2,1000 2@13,6,1000 3@0,0,10 4@0,0,1000"},
        {"return tile_layer_find(1000, 10, 10)", "1@0,0,1000 2@8,8,1000 3@0,0,10 4@0,0,1000", 1},
        // Real coordinates: 15.9 lies inside tile 1, 16 does not.
        {"return tile_layer_find(1000, 15.9, 3)", "1@0,0,1000 2@8,8,1000 3@0,0,10 4@0,0,1000", 1},
        {"return tile_layer_find(1000, 16, 16)", "1@0,0,1000 2@8,8,1000 3@0,0,10 4@0,0,1000", 2},
        {"return tile_layer_find(1000, 30, 30)", "1@0,0,1000 2@8,8,1000 3@0,0,10 4@0,0,1000", -1},
        {"tile_layer_delete_at(1000, 8, 8)", "3@0,0,10 4@0,0,1000"},
        {"tile_layer_delete_at(1000, 16, 16)", "1@0,0,1000 3@0,0,10 4@0,0,1000"},
        {"tile_layer_delete_at(1000, 15.5, 3)", "2@8,8,1000 3@0,0,10 4@0,0,1000"},
        {"tile_layer_depth(1000, 10)", "1@0,0,10 2@8,8,10 3@0,0,10 4@0,0,1000"},
        {"tile_delete_at(8, 8, false)", ""},
        {"tile_delete_at(24, 24, false)", "1@0,0,1000 3@0,0,10 4@0,0,1000"},
    };
    Begin();
    for (const RLayerCase& c : cases) {
        // The list is reset before each case so every case starts from the same four tiles; cases
        // without a return give 0.
        room->tiles = start;
        EXPECT_EQ(Real(c.code), c.result) << c.code;
        EXPECT_EQ(List(), c.list) << c.code;
    }
    EXPECT_TRUE(errors.empty());
}

} // namespace
