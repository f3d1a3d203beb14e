/*
 * Builds grids of cells marked free or forbidden, fills them from rectangles and instance boxes,
 * and finds paths across them for the mp_grid script functions. Grids live in a table owned by the
 * world and are named by their slot index; the script functions reach them through GridArg and
 * ignore ids that name nothing. Grid_Path numbers free cells by distance from the start in a
 * breadth first Search, then walks back from the goal with StepBack and writes the points into a
 * path. Afterwards it returns every numbered cell to free.
 */
#include "world/Motion_Grid.h"

#include "data/Path_Class.h"
#include "data/Resource_List.h"
#include "data/Support_Real.h"
#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "script/Function_Args.h"
#include "world/Collision_Main.h"
#include "world/Instance_Class.h"
#include "world/Path_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <deque>

namespace quarrow {

// Sizes below 1 become 1 and counts below 0 become 0, so a cell size is always positive and a grid
// may have no cells at all: hcells -3 gives an empty grid.
CGrid::CGrid(int32_t left_, int32_t top_, int32_t hcells_, int32_t vcells_, int32_t cellwidth_,
             int32_t cellheight_)
    : left(left_), top(top_), cellwidth(std::max(cellwidth_, 1)),
      cellheight(std::max(cellheight_, 1)), hcells(std::max(hcells_, 0)),
      vcells(std::max(vcells_, 0)), cells(size_t(hcells) * size_t(vcells), kCellFree) {}

int32_t RGridTable::Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells,
                           int32_t cellwidth, int32_t cellheight) {
    // The count is checked in 64 bits on the clamped values, so 100000 by 100000 cannot overflow
    // before the limit rejects it with -1.
    if (int64_t(std::max(hcells, 0)) * std::max(vcells, 0) > kMaxGridCells) return -1;
    auto grid = std::make_unique<CGrid>(left, top, hcells, vcells, cellwidth, cellheight);
    // The first empty slot is reused: after grids 0, 1 and 2 and destroying 1, the next grid gets
    // id 1 again, so an old id can come to name a new grid.
    for (size_t i = 0; i < grids.size(); ++i) {
        if (!grids[i]) {
            grids[i] = std::move(grid);
            return int32_t(i);
        }
    }
    grids.push_back(std::move(grid));
    return int32_t(grids.size() - 1);
}

void RGridTable::Destroy(int32_t id) {
    // Out-of-range ids are ignored; a destroyed slot stays in the table, empty, for reuse.
    if (id >= 0 && size_t(id) < grids.size()) grids[size_t(id)].reset();
}

CGrid* RGridTable::Get(int32_t id) const {
    return id >= 0 && size_t(id) < grids.size() ? grids[size_t(id)].get() : nullptr;
}

namespace {

// The cell block [i1, i2] x [j1, j2] covering a rectangle, clipped to the grid; empty when
// i1 > i2 or j1 > j2.
struct RBlock {
    int64_t i1, j1, i2, j2;
};

// Corners may come in either order. Columns and rows are clipped to the grid, so a rectangle
// reaching past an edge covers only the cells inside, and one wholly outside gives i1 > i2 or j1 >
// j2 and no cells.
RBlock BlockOf(const CGrid& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return RBlock{std::max<int64_t>(g.Column(std::min(x1, x2)), 0),
                  std::max<int64_t>(g.Row(std::min(y1, y2)), 0),
                  std::min<int64_t>(g.Column(std::max(x1, x2)), g.hcells - 1),
                  std::min<int64_t>(g.Row(std::max(y1, y2)), g.vcells - 1)};
}

} // namespace

void Grid_SetRectangle(CGrid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    const RBlock b = BlockOf(grid, x1, y1, x2, y2);
    // The loops run in 64 bits, so a grid with no columns (i2 = -1) writes nothing.
    for (int64_t i = b.i1; i <= b.i2; ++i)
        for (int64_t j = b.j1; j <= b.j2; ++j) grid.Cell(int32_t(i), int32_t(j)) = value;
}

void Grid_AddInstance(CGrid& grid, const CInstance& inst, bool precise) {
    const RBlock b =
        BlockOf(grid, inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom);
    // Cells are only ever made forbidden here, never cleared, so repeated calls accumulate.
    for (int64_t i = b.i1; i <= b.i2; ++i) {
        for (int64_t j = b.j1; j <= b.j2; ++j) {
            int32_t& cell = grid.Cell(int32_t(i), int32_t(j));
            // Without precise, every cell the bounding box touches becomes forbidden.
            if (!precise) {
                cell = kCellForbidden;
                continue;
            }
            // An already forbidden cell skips the mask test, which could not change it. Otherwise
            // the cell's own pixels are tested: with left 0 and width 32, column 2 covers 64..95.
            if (cell == kCellForbidden) continue;
            const double l = double(grid.left) + double(i) * grid.cellwidth;
            const double t = double(grid.top) + double(j) * grid.cellheight;
            if (Instance_CollideRectangle(inst, l, t, l + grid.cellwidth - 1,
                                          t + grid.cellheight - 1, true))
                cell = kCellForbidden;
        }
    }
}

namespace {

bool InsideGrid(const CGrid& g, int64_t x, int64_t y) {
    // Bounds are computed in 64 bits so left + hcells * cellwidth cannot overflow; right and
    // bottom edges are exclusive: with left 0 and 10 cells of 32, x 319 is inside and 320 is not.
    return x >= g.left && x < int64_t(g.left) + int64_t(g.hcells) * g.cellwidth && y >= g.top &&
           y < int64_t(g.top) + int64_t(g.vcells) * g.cellheight;
}

struct RCellPos {
    int32_t i, j;
};

// Neighbour offsets: left, right, up, down.
constexpr RCellPos kSides[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
enum { kLeft, kRight, kUp, kDown };
// Diagonals in the order the search enters them, each with the two sides beside it.
struct RDiagonal {
    RCellPos offset;
    int side1, side2;
};
constexpr RDiagonal kSearchDiagonals[4] = {{{-1, 1}, kDown, kLeft},
                                           {{-1, -1}, kUp, kLeft},
                                           {{1, 1}, kDown, kRight},
                                           {{1, -1}, kUp, kRight}};
// The order the way back looks at them: left-down, right-down, left-up, right-up.
constexpr RDiagonal kBackDiagonals[4] = {{{-1, 1}, kDown, kLeft},
                                         {{1, 1}, kDown, kRight},
                                         {{-1, -1}, kUp, kLeft},
                                         {{1, -1}, kUp, kRight}};

void AddPoint(CPath& path, double x, double y) {
    path.points.push_back(RPathPoint{x, y, 100});
}

// Breadth first from the start cell (value 1); true when the goal cell was reached.
bool Search(CGrid& g, RCellPos start, RCellPos goal, bool allowDiagonal) {
    std::deque<RCellPos> queue;
    // A cell's mark is its distance in steps from the start plus one, so the start is 1 and its
    // neighbours 2; marks are written only over free cells.
    g.Cell(start.i, start.j) = 1;
    queue.push_back(start);
    while (!queue.empty()) {
        const RCellPos c = queue.front();
        queue.pop_front();
        // The goal counts as reached when it is taken from the queue; a start equal to the goal
        // returns at once.
        if (c.i == goal.i && c.j == goal.j) return true;
        const int32_t v = g.Cell(c.i, c.j) + 1;
        // The notes are all taken before any neighbour is marked.
        bool noted[4];
        for (int k = 0; k < 4; ++k) {
            const int32_t i = c.i + kSides[k].i, j = c.j + kSides[k].j;
            noted[k] = g.Inside(i, j) && g.Cell(i, j) == kCellFree;
        }
        for (int k = 0; k < 4; ++k) {
            if (!noted[k]) continue;
            const RCellPos n{c.i + kSides[k].i, c.j + kSides[k].j};
            g.Cell(n.i, n.j) = v;
            queue.push_back(n);
        }
        if (!allowDiagonal) continue;
        for (const RDiagonal& d : kSearchDiagonals) {
            const RCellPos n{c.i + d.offset.i, c.j + d.offset.j};
            if (!noted[d.side1] || !noted[d.side2]) continue;
            if (!g.Inside(n.i, n.j) || g.Cell(n.i, n.j) != kCellFree) continue;
            g.Cell(n.i, n.j) = v;
            queue.push_back(n);
        }
    }
    return false;
}

// One step back from a reached cell to a neighbour one nearer the start. A diagonal step is
// taken only past two cells that are not forbidden, as the search would have made it.
RCellPos StepBack(const CGrid& g, RCellPos c, bool allowDiagonal) {
    // The neighbour wanted holds a mark one lower, so each step shortens the distance by one until
    // the start's mark 1. Sides are tried first, in the order left, right, up, down, so a tie
    // between equal routes resolves the same way on every call.
    const int32_t want = g.Cell(c.i, c.j) - 1;
    auto has = [&](int32_t i, int32_t j, int32_t value) {
        return g.Inside(i, j) && g.Cell(i, j) == value;
    };
    for (const RCellPos& s : kSides)
        if (has(c.i + s.i, c.j + s.j, want)) return RCellPos{c.i + s.i, c.j + s.j};
    if (allowDiagonal) {
        for (const RDiagonal& d : kBackDiagonals) {
            const RCellPos n{c.i + d.offset.i, c.j + d.offset.j};
            const RCellPos s1{c.i + kSides[d.side1].i, c.j + kSides[d.side1].j};
            const RCellPos s2{c.i + kSides[d.side2].i, c.j + kSides[d.side2].j};
            // Unlike the search, which needed both sides free, the way back refuses only forbidden
            // sides; a side that is already numbered does not block the diagonal.
            if (has(n.i, n.j, want) && !has(s1.i, s1.j, kCellForbidden) &&
                !has(s2.i, s2.j, kCellForbidden))
                return n;
        }
    }
    return c; // cannot happen for a cell the search reached
}

} // namespace

bool Grid_Path(CGrid& g, CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg,
               bool allowDiagonal) {
    // Positions outside the grid or in forbidden cells fail before anything changes: the path and
    // the grid stay as they were.
    if (!InsideGrid(g, xs, ys) || !InsideGrid(g, xg, yg)) return false;
    const RCellPos start{int32_t(g.Column(xs)), int32_t(g.Row(ys))};
    const RCellPos goal{int32_t(g.Column(xg)), int32_t(g.Row(yg))};
    if (g.Cell(start.i, start.j) == kCellForbidden || g.Cell(goal.i, goal.j) == kCellForbidden)
        return false;
    const bool found = Search(g, start, goal, allowDiagonal);
    if (found) {
        // The path is rebuilt only on success; a failed search leaves its old points in place.
        path.points.clear();
        Path_SetKind(path, 0);
        path.closed = false;
        // Points are collected from goal to start and reversed at the end. The ends use the exact
        // goal and start positions, with cell centres in between but not those of the start and
        // goal cells: with 32-pixel cells from (0,0), start (5,5) and goal (70,10), the path is
        // (5,5), (48,16), (70,10).
        AddPoint(path, xg, yg);
        RCellPos c = goal;
        while (c.i != start.i || c.j != start.j) {
            const RCellPos back = StepBack(g, c, allowDiagonal);
            // A step back that does not move ends the walk instead of looping forever.
            if (back.i == c.i && back.j == c.j) break;
            c = back;
            if (c.i != start.i || c.j != start.j)
                AddPoint(path, double(g.left) + double(c.i) * g.cellwidth + g.cellwidth / 2,
                         double(g.top) + double(c.j) * g.cellheight + g.cellheight / 2);
        }
        AddPoint(path, xs, ys);
        Path_Reverse(path);
    }
    // Every numbered cell returns to free whether or not the goal was reached, so the next search
    // starts from unnumbered cells.
    for (int32_t& cell : g.cells)
        if (cell > 0) cell = kCellFree;
    return found;
}

CPath* MP_TargetPath(int32_t index) {
    CPath* path = GamePaths().Get(index);
    // A missing path is reported as a runtime error and null is returned; F_mp_grid_path then
    // returns without setting a result.
    if (!path) ReportRuntimeError("Trying to assign to a non-existing path.", false);
    return path;
}

// ---- the script functions ----

namespace {

CGrid* GridArg(const RValue* a, int i) {
    return World().gridTable.Get(ArgInt(a, i));
}

void F_mp_grid_create(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(World().gridTable.Create(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3),
                                            ArgInt(a, 4), ArgInt(a, 5)));
}

void F_mp_grid_destroy(CInstance*, CInstance*, int, RValue&, RValue* a) {
    World().gridTable.Destroy(ArgInt(a, 0));
}

void F_mp_grid_clear_all(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CGrid* g = GridArg(a, 0)) std::fill(g->cells.begin(), g->cells.end(), kCellFree);
}

// Sets one cell; a missing grid or a cell outside it is ignored.
template <int32_t kValue> void F_cell(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CGrid* g = GridArg(a, 0);
    const int32_t i = ArgInt(a, 1), j = ArgInt(a, 2);
    if (g && g->Inside(i, j)) g->Cell(i, j) = kValue;
}

template <int32_t kValue> void F_rectangle(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CGrid* g = GridArg(a, 0))
        Grid_SetRectangle(*g, ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4), kValue);
}

// Destroyed instances count too: they still stand where they were in this step.
void F_mp_grid_add_instances(CInstance* self, CInstance* other, int, RValue&, RValue* a) {
    CGrid* g = GridArg(a, 0);
    if (!g) return;
    const int32_t obj = ArgInt(a, 1);
    const bool precise = ArgFlag(a, 2);
    // self and other name the calling instances; a null one adds nothing.
    if (obj == kInstSelf || obj == kInstOther) {
        if (CInstance* inst = obj == kInstSelf ? self : other) Grid_AddInstance(*g, *inst, precise);
        return;
    }
    const CRunRoom* room = World().room;
    if (!room) return;
    // Values from 0 up to below kFirstInstanceId are object indices and add that object's family
    // in the room.
    if (obj >= 0 && obj < kFirstInstanceId) {
        const int n = room->FamilyCount(obj);
        for (int k = 0; k < n; ++k)
            if (const CInstance* inst = room->FamilyAt(obj, k))
                Grid_AddInstance(*g, *inst, precise);
        return;
    }
    // Otherwise only all or an instance id is accepted; other negative values add nothing. An id
    // is matched by scanning the active list, so an instance missing from it adds nothing.
    if (obj != kInstAll && obj < kFirstInstanceId) return;
    const int n = room->ActiveCount();
    for (int k = 0; k < n; ++k) {
        const CInstance* inst = room->ActiveAt(k);
        if (inst && (obj == kInstAll || inst->id == obj)) Grid_AddInstance(*g, *inst, precise);
    }
}

void F_mp_grid_path(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // The path is looked up before the grid, so a missing path is reported even when the grid does
    // not exist either.
    const int32_t index = ArgInt(a, 1);
    CPath* path = MP_TargetPath(index);
    CGrid* g = GridArg(a, 0);
    if (!path || !g) return;
    const bool found =
        Grid_Path(*g, *path, ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4), ArgInt(a, 5), ArgFlag(a, 6));
    // Path_Changed is called only when the path was actually rewritten.
    if (found) Path_Changed(index);
    result.SetReal(found ? 1 : 0);
}

// Each add and clear pair shares one template and differs only in the value it writes.
constexpr RFunctionImpl kFunctions[] = {
    {"mp_grid_add_cell", F_cell<kCellForbidden>},
    {"mp_grid_add_instances", F_mp_grid_add_instances},
    {"mp_grid_add_rectangle", F_rectangle<kCellForbidden>},
    {"mp_grid_clear_all", F_mp_grid_clear_all},
    {"mp_grid_clear_cell", F_cell<kCellFree>},
    {"mp_grid_clear_rectangle", F_rectangle<kCellFree>},
    {"mp_grid_create", F_mp_grid_create},
    {"mp_grid_destroy", F_mp_grid_destroy},
    {"mp_grid_path", F_mp_grid_path},
};

} // namespace

std::span<const RFunctionImpl> GridFunctions() {
    return kFunctions;
}

} // namespace quarrow
