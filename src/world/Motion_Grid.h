// Grids of cells for finding a way around obstacles: cells marked free or forbidden by
// rectangles and instances, and the shortest way between two points found breadth first and
// written into a path. The world holds the grid table.
#pragma once

#include "script/Function_Table.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quarrow {

class CInstance;
class CPath;

constexpr int32_t kCellFree = 0;
constexpr int32_t kCellForbidden = -1;

class CGrid {
  public:
    // Counts below 0 count as 0 and cell sizes below 1 as 1, so that every cell of a point
    // can be computed.
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellwidth,
          int32_t cellheight);

    int32_t left = 0, top = 0;
    int32_t cellwidth = 1, cellheight = 1;
    int32_t hcells = 0, vcells = 0;
    // Cell (i, j) at i * vcells + j: free, forbidden, or during a search the distance.
    std::vector<int32_t> cells;

    bool Inside(int32_t i, int32_t j) const { return i >= 0 && i < hcells && j >= 0 && j < vcells; }
    int32_t& Cell(int32_t i, int32_t j) { return cells[size_t(i) * size_t(vcells) + size_t(j)]; }
    int32_t Cell(int32_t i, int32_t j) const {
        return cells[size_t(i) * size_t(vcells) + size_t(j)];
    }
    // The column and row of a room point, truncated toward zero (not clamped).
    int64_t Column(int64_t x) const { return (x - left) / cellwidth; }
    int64_t Row(int64_t y) const { return (y - top) / cellheight; }
};

// The most cells one grid may have; a larger grid is not made.
constexpr int64_t kMaxGridCells = int64_t(1) << 24;

// The grid table of the current world: ids are indices; a destroyed grid leaves its slot
// empty for the next one made.
struct RGridTable {
    std::vector<std::unique_ptr<CGrid>> grids;

    // The id of the new grid, or -1 when it would have more than kMaxGridCells cells.
    int32_t Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellwidth,
                   int32_t cellheight);
    void Destroy(int32_t id);
    // Null for an id that is negative, beyond the table or empty.
    CGrid* Get(int32_t id) const;
};

// Every cell of the block covering the rectangle (corners in any order, clipped to the grid)
// := value.
void Grid_SetRectangle(CGrid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
// Forbids the cells of the instance's bounding box; with `precise` only those whose rectangle
// the instance really touches.
void Grid_AddInstance(CGrid& grid, const CInstance& inst, bool precise);
// The shortest way by cells from (xs, ys) to (xg, yg), diagonal steps only around free
// corners when allowed: false, leaving the path as it was, when either point lies outside the
// grid or on a forbidden cell, or when no way exists. Found, the path (straight, open) holds
// the start, the centres of the cells between and the goal. The search distances are cleared
// again in every case.
bool Grid_Path(CGrid& grid, CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg,
               bool allowDiagonal);

// The path a planning function writes into; reports "Trying to assign to a non-existing path."
// (non-fatal) and answers null when `index` names none.
CPath* MP_TargetPath(int32_t index);

// The grid functions of the scripts (drawing a grid is graphics' own).
std::span<const RFunctionImpl> GridFunctions();

} // namespace quarrow
