// Motion planning: the grid table, cells marked by rectangles and instances, the breadth
// first path with its exact points, and the linear and potential planners, step and path.
#include "World_Fixture.h"

#include "data/Game_Data.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Potential.h"

#include <cmath>

namespace quarrow::test {
namespace {

class MotionPlanning : public WorldTest {
  protected:
    // Objects: a mover with a 4 x 4 sprite and a solid 10 x 10 wall; a path 0; the room.
    void SetUpGame() {
        mover = AddObject("mover", AddBlockSprite(4, 4));
        wall = AddObject("wall", AddBlockSprite(10, 10));
        game.objects.Get(wall)->solid = true;
        auto path = std::make_unique<CPath>();
        path->points = {RPathPoint{1, 2, 50}};
        game.paths.Append(std::move(path), "p0");
        Start();
    }
    CPath& Path0() { return *game.paths.Get(0); }
    std::vector<std::pair<double, double>> Points() {
        std::vector<std::pair<double, double>> out;
        for (const RPathPoint& p : Path0().points) out.emplace_back(p.x, p.y);
        return out;
    }
    CGrid& Grid(int id) { return *World().gridTable.Get(id); }
    // Cells of a grid as rows of characters: '#' forbidden, '.' free, '?' anything else.
    std::string Cells(int id) {
        CGrid& g = Grid(id);
        std::string out;
        for (int j = 0; j < g.vcells; ++j) {
            for (int i = 0; i < g.hcells; ++i) {
                const int32_t c = g.Cell(i, j);
                out += c == kCellForbidden ? '#' : c == kCellFree ? '.' : '?';
            }
            out += '/';
        }
        return out;
    }
    double Do(CInstance* self, const std::string& code) { return Run(self, code).Real(); }

    int mover = -1, wall = -1;
};

using PointList = std::vector<std::pair<double, double>>;

// The centre of cell (i, j) of a grid at (0, 0) with 10 x 10 cells.
std::pair<double, double> Centre(int i, int j) {
    return {10.0 * i + 5, 10.0 * j + 5};
}

TEST_F(MotionPlanning, GridTableReusesSlotsAndIgnoresMissingIds) {
    SetUpGame();
    CInstance* self = Place(mover);
    EXPECT_EQ(Do(self, "return mp_grid_create(0, 0, 2, 2, 10, 10)"), 0);
    EXPECT_EQ(Do(self, "return mp_grid_create(0, 0, 3, 1, 10, 10)"), 1);
    Do(self, "mp_grid_destroy(0)");
    EXPECT_EQ(World().gridTable.Get(0), nullptr);
    EXPECT_EQ(Do(self, "return mp_grid_create(5, 5, 1, 1, 10, 10)"), 0);
    EXPECT_EQ(Grid(0).left, 5);
    EXPECT_EQ(Do(self, "return mp_grid_create(0, 0, 1, 1, 10, 10)"), 2);
    // Missing ids do nothing; a path on one answers 0 and leaves the path alone.
    Do(self, "mp_grid_destroy(-1); mp_grid_destroy(9); mp_grid_add_cell(7, 0, 0);"
             "mp_grid_clear_all(-2); mp_grid_add_rectangle(9, 0, 0, 9, 9)");
    EXPECT_EQ(Do(self, "return mp_grid_path(9, 0, 1, 1, 2, 2, 0)"), 0);
    EXPECT_EQ(Points(), (PointList{{1, 2}}));
    // A new world starts with no grids.
    NewWorld();
    EXPECT_EQ(World().gridTable.Get(1), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MotionPlanning, CellsByRectangleCellAndInstance) {
    SetUpGame();
    CInstance* self = Place(mover);
    const int g = int(Do(self, "return mp_grid_create(0, 0, 5, 4, 10, 10)"));
    struct Case {
        const char* code;
        const char* cells;
    } cases[] = {
        {"mp_grid_add_rectangle(g, 15, 5, 29, 19)", ".##../.##../...../...../"},
        // Corners swapped mark the same cells.
        {"mp_grid_add_rectangle(g, 29, 19, 15, 5)", ".##../.##../...../...../"},
        // Clipped to the grid; a point left of it truncates toward zero into column 0.
        {"mp_grid_add_rectangle(g, -5, 35, 100, 1000)", "...../...../...../#####/"},
        {"mp_grid_add_cell(g, 4, 0); mp_grid_add_cell(g, 5, 0); mp_grid_add_cell(g, 0, -1)",
         "....#/...../...../...../"},
        {"mp_grid_add_rectangle(g, 0, 0, 49, 39); mp_grid_clear_cell(g, 2, 1);"
         "mp_grid_clear_rectangle(g, 0, 30, 9, 39)",
         "#####/##.##/#####/.####/"},
    };
    for (const Case& c : cases) {
        Do(self, "mp_grid_clear_all(" + std::to_string(g) + ")");
        Do(self, "var g; g = " + std::to_string(g) + "; " + c.code);
        EXPECT_EQ(Cells(g), c.cells) << c.code;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(MotionPlanning, InstancesForbidTheirBoxOrPreciselyTheirPixels) {
    SetUpGame();
    // A 20 x 20 sprite whose mask has one pixel, at its top-left corner.
    const int dot = AddSprite(20, 20, 0, 0);
    TMask m(20, 20);
    m.SetBit(0, 0, true);
    m.SetBox(RBox{0, 0, 19, 19});
    game.sprites.Get(dot)->masks = {m};
    game.sprites.Get(dot)->bbox = RBox{0, 0, 19, 19};
    const int spot = AddObject("spot", dot);
    Start();
    CInstance* self = Place(mover, 200, 200);
    Place(spot, 15, 15);
    // A destroyed instance still stands in its box in this step; no pixel of it collides.
    Place(spot, 40, 0)->destroyed = true;
    Do(self, "global.g = mp_grid_create(0, 0, 5, 4, 10, 10)");
    Do(self, "mp_grid_add_instances(global.g, " + std::to_string(spot) + ", 0)");
    EXPECT_EQ(Cells(0), "....#/.####/.###./.###./");
    Do(self, "mp_grid_clear_all(global.g); mp_grid_add_instances(global.g, all, 1)");
    EXPECT_EQ(Cells(0), "...../.#.../...../...../");
    Do(self, "mp_grid_clear_all(global.g); mp_grid_add_instances(global.g, self, 0)");
    EXPECT_EQ(Cells(0), "...../...../...../...../");
    EXPECT_TRUE(errors.empty());
}

TEST_F(MotionPlanning, GridPathPoints) {
    SetUpGame();
    CInstance* self = Place(mover);
    const int g = World().gridTable.Create(0, 0, 5, 5, 10, 10);
    CGrid& grid = Grid(g);
    auto path = [&](int xs, int ys, int xg, int yg, bool diag) {
        return Do(self, "return mp_grid_path(" + std::to_string(g) + ", 0, " + std::to_string(xs) +
                            ", " + std::to_string(ys) + ", " + std::to_string(xg) + ", " +
                            std::to_string(yg) + ", " + (diag ? "1" : "0") + ")");
    };
    // Along a row: the exact start and goal with the centres between.
    EXPECT_EQ(path(2, 3, 38, 7, false), 1);
    EXPECT_EQ(Points(), (PointList{{2, 3}, Centre(1, 0), Centre(2, 0), {38, 7}}));
    EXPECT_EQ(Path0().closed, false);
    EXPECT_EQ(Path0().kind, 0);
    // Start and goal in one cell.
    EXPECT_EQ(path(1, 1, 8, 8, false), 1);
    EXPECT_EQ(Points(), (PointList{{1, 1}, {8, 8}}));

    // Around a wall in column 2 (rows 0 to 3): the way back takes left before right, up and
    // down, so it runs down column 0 and up column 3.
    Grid_SetRectangle(grid, 20, 0, 29, 39, kCellForbidden);
    EXPECT_EQ(path(5, 5, 45, 5, false), 1);
    EXPECT_EQ(Points(), (PointList{{5, 5},
                                   Centre(0, 1),
                                   Centre(0, 2),
                                   Centre(0, 3),
                                   Centre(0, 4),
                                   Centre(1, 4),
                                   Centre(2, 4),
                                   Centre(3, 4),
                                   Centre(3, 3),
                                   Centre(3, 2),
                                   Centre(3, 1),
                                   Centre(3, 0),
                                   {45, 5}}));
    for (int32_t c : grid.cells) EXPECT_TRUE(c == kCellFree || c == kCellForbidden);

    // Diagonal steps when allowed.
    std::fill(grid.cells.begin(), grid.cells.end(), kCellFree);
    EXPECT_EQ(path(5, 5, 25, 25, true), 1);
    EXPECT_EQ(Points(), (PointList{{5, 5}, Centre(1, 1), {25, 25}}));
    EXPECT_EQ(path(5, 5, 25, 25, false), 1);
    EXPECT_EQ(Points().size(), 5u);

    // A corner of two forbidden cells is never cut: the start is shut in.
    grid.Cell(1, 0) = grid.Cell(0, 1) = kCellForbidden;
    const PointList before = Points();
    EXPECT_EQ(path(5, 5, 15, 15, true), 0);
    EXPECT_EQ(Points(), before);
    for (int32_t c : grid.cells) EXPECT_TRUE(c == kCellFree || c == kCellForbidden);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MotionPlanning, GridPathRefusals) {
    SetUpGame();
    CInstance* self = Place(mover);
    const int g = World().gridTable.Create(10, 10, 3, 3, 10, 10);
    Grid(g).Cell(2, 2) = kCellForbidden;
    const std::string id = std::to_string(g);
    struct Case {
        const char* args;
        const char* why;
    } cases[] = {
        {"0, 9, 15, 15, 15, 0", "start left of the grid"},
        {"0, 15, 15, 40, 15, 0", "goal at the grid's right edge"},
        {"0, 15, 15, 35, 35, 0", "forbidden goal"},
        {"0, 35, 35, 15, 15, 1", "forbidden start"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Do(self, "return mp_grid_path(" + id + ", " + c.args + ")"), 0) << c.why;
        EXPECT_EQ(Points(), (PointList{{1, 2}})) << c.why;
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Do(self, "return mp_grid_path(" + id + ", 5, 15, 15, 25, 25, 0)"), 0);
    EXPECT_EQ(Do(self, "return mp_linear_path(-1, 5, 5, 1, 0)"), 0);
    EXPECT_EQ(Do(self, "return mp_potential_path_object(3, 5, 5, 1, 2, all)"), 0);
    ASSERT_EQ(errors.size(), 3u);
    for (const std::string& e : errors)
        EXPECT_NE(e.find("Trying to assign to a non-existing path."), std::string::npos) << e;
}

TEST_F(MotionPlanning, LinearSteps) {
    SetUpGame();
    CInstance* self = Place(mover, 0, 0);
    struct Case {
        double x, y, gx, gy, step;
        double answer, nx, ny, direction;
    } cases[] = {
        {0, 0, 10, 0, 4, 0, 4, 0, 0},
        {0, 0, 0, 10, 4, 0, 0, 4, 270},
        {0, 0, 3, 0, 4, 1, 3, 0, 0},       // within one step: onto the goal
        {100, 0, 100, 0, 4, 1, 100, 0, 7}, // already there: nothing changes
        {64, 0, 74, 0, 4, 0, 64, 0, 7},    // the next place touches the wall at 70
        {60, 0, 62, 0, 4, 1, 62, 0, 0},
        {66, 0, 69, 0, 4, 1, 66, 0, 7}, // the goal within reach but not free
    };
    Place(wall, 70, -5);
    for (const Case& c : cases) {
        self->SetPosition(c.x, c.y);
        self->direction = 7;
        EXPECT_EQ(Do(self, "return mp_linear_step(" + std::to_string(c.gx) + ", " +
                               std::to_string(c.gy) + ", " + std::to_string(c.step) + ", 0)"),
                  c.answer)
            << c.gx;
        EXPECT_EQ(self->x, c.nx) << c.gx;
        EXPECT_EQ(self->y, c.ny) << c.gx;
        EXPECT_EQ(self->direction, c.direction) << c.gx;
    }
    // Against one object only; checkall with the place empty test.
    const int post = AddObject("post", AddBlockSprite(10, 10));
    Start();
    self = Place(mover, 0, 0);
    Place(post, 10, -5);
    EXPECT_EQ(Do(self, "return mp_linear_step(0, 8, 8, 0)"), 1);
    self->SetPosition(0, 0);
    Do(self, "mp_linear_step(8, 0, 8, 0)"); // the post is not solid
    EXPECT_EQ(self->x, 8);
    self->SetPosition(0, 0);
    Do(self, "mp_linear_step(8, 0, 8, 1)");
    EXPECT_EQ(self->x, 0);
    Do(self, "mp_linear_step_object(8, 0, 8, " + std::to_string(wall) + ")");
    EXPECT_EQ(self->x, 8);
    self->SetPosition(0, 0);
    Do(self, "mp_linear_step_object(8, 0, 8, " + std::to_string(post) + ")");
    EXPECT_EQ(self->x, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MotionPlanning, LinearPathLeavesTheInstanceWhereItWas) {
    SetUpGame();
    CInstance* self = Place(mover, 0, 0);
    self->speed = 3; // hspeed 3
    self->hspeed = 3;
    self->direction = 0;
    EXPECT_EQ(Do(self, "return mp_linear_path(0, 10, 0, 4, 0)"), 1);
    EXPECT_EQ(Points(), (PointList{{0, 0}, {4, 0}, {8, 0}, {10, 0}}));
    EXPECT_EQ(Path0().closed, false);
    Place(wall, 18, -5);
    EXPECT_EQ(Do(self, "return mp_linear_path(0, 0, 30, 5, 0)"), 1); // down is free
    EXPECT_EQ(Do(self, "return mp_linear_path(0, 40, 0, 5, 0)"), 0);
    // The positions up to the wall: 5 and 10, then 15 would touch it.
    EXPECT_EQ(Points(), (PointList{{0, 0}, {5, 0}, {10, 0}}));
    EXPECT_EQ(self->x, 0);
    EXPECT_EQ(self->y, 0);
    EXPECT_EQ(self->direction, 0);
    EXPECT_EQ(self->hspeed, 3);
    EXPECT_EQ(self->vspeed, 0);
    // A step of 0 answers 0 at once, the path untouched.
    EXPECT_EQ(Do(self, "return mp_linear_path(0, 10, 0, 0, 0)"), 0);
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MotionPlanning, PotentialSettingsAndSteps) {
    SetUpGame();
    CInstance* self = Place(mover, 0, 0);
    Do(self, "mp_potential_settings(0, 0, 0, false)");
    const RPotentialSettings& s = World().potential;
    EXPECT_EQ(s.maxrot, 1);
    EXPECT_EQ(s.rotstep, 1);
    EXPECT_EQ(s.ahead, 1);
    EXPECT_FALSE(s.onspot);
    Do(self, "mp_potential_settings(45, 45, 2, true)");
    EXPECT_EQ(s.maxrot, 45);

    // In the open: straight at the goal, then onto it.
    EXPECT_EQ(Do(self, "return mp_potential_step(10, 0, 4, 0)"), 0);
    EXPECT_EQ(self->x, 4);
    self->SetPosition(8, 0);
    EXPECT_EQ(Do(self, "return mp_potential_step(10, 0, 4, 0)"), 1);
    EXPECT_EQ(self->x, 10);

    // A wall two steps ahead (within `ahead`): it turns by rotstep, the side below (g - offset)
    // first.
    Place(wall, 20, -3);
    self->SetPosition(10, 0);
    self->direction = 0;
    EXPECT_EQ(Do(self, "return mp_potential_step(40, 0, 4, 0)"), 0);
    EXPECT_EQ(self->direction, 315);
    EXPECT_NEAR(self->x, 10 + 4 * std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(self->y, 4 * std::sin(M_PI / 4), 1e-9);

    // Shut in a solid block: no direction works; on the spot it turns by maxrot, otherwise
    // nothing changes.
    self->SetPosition(23, 2);
    self->direction = 90;
    EXPECT_EQ(Do(self, "return mp_potential_step(100, 0, 2, 0)"), 0);
    EXPECT_EQ(self->direction, 135);
    Do(self, "mp_potential_settings(45, 45, 2, false)");
    EXPECT_EQ(Do(self, "return mp_potential_step(100, 0, 2, 0)"), 0);
    EXPECT_EQ(self->direction, 135);
    EXPECT_EQ(self->x, 23);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MotionPlanning, PotentialPathsEndAndRestore) {
    SetUpGame();
    CInstance* self = Place(mover, 0, 0);
    self->direction = 10;
    EXPECT_EQ(Do(self, "return mp_potential_path(0, 40, 0, 4, 0.5, 0)"), 0);
    EXPECT_EQ(Points(), (PointList{{1, 2}}));
    EXPECT_EQ(Do(self, "return mp_potential_path(0, 10, 0, 4, 2, 0)"), 1);
    EXPECT_EQ(Points(), (PointList{{0, 0}, {4, 0}, {8, 0}, {10, 0}}));
    EXPECT_EQ(self->x, 0);
    EXPECT_EQ(self->direction, 10);
    // Around a wall, within twice the straight distance.
    Place(wall, 20, -3);
    EXPECT_EQ(Do(self, "return mp_potential_path(0, 40, 0, 2, 2, 0)"), 1);
    ASSERT_GT(Points().size(), 2u);
    EXPECT_EQ(Points().back(), (std::pair<double, double>{40, 0}));
    EXPECT_EQ(self->x, 0);
    // Within a solid block it never moves: the search ends without success, turning on the
    // spot or not.
    self->SetPosition(23, 2);
    for (const char* onspot : {"true", "false"}) {
        Do(self, std::string("mp_potential_settings(30, 10, 3, ") + onspot + ")");
        EXPECT_EQ(Do(self, "return mp_potential_path(0, 100, 2, 2, 4, 0)"), 0) << onspot;
        EXPECT_EQ(self->x, 23);
        EXPECT_EQ(Points().front(), (std::pair<double, double>{23, 2}));
    }
    // Against one object only.
    EXPECT_EQ(
        Do(self, "return mp_potential_path_object(0, 100, 2, 2, 4, " + std::to_string(mover) + ")"),
        1);
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace quarrow::test
