#include "world/Collision_Grid.h"

#include "world/Instance_Class.h"

#include <algorithm>

namespace quarrow {

namespace {

int32_t Cell(int64_t pixel) {
    return int32_t(pixel >> CCollisionGrid::kCellShift);
}

void Erase(std::vector<CInstance*>& v, CInstance* inst) {
    auto it = std::find(v.begin(), v.end(), inst);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

} // namespace

bool CCollisionGrid::RCells::Big() const {
    return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > kMaxInstanceCells;
}

CCollisionGrid::~CCollisionGrid() {
    for (auto& [key, list] : cells_)
        for (CInstance* inst : list) inst->roomLink.grid = nullptr;
    for (CInstance* inst : big_) inst->roomLink.grid = nullptr;
}

CCollisionGrid::RCells CCollisionGrid::CellsOf(const CInstance& inst) {
    return {Cell(inst.bbox_left), Cell(inst.bbox_top), Cell(inst.bbox_right),
            Cell(inst.bbox_bottom)};
}

void CCollisionGrid::Insert(CInstance& inst) {
    if (inst.roomLink.grid == this) return;
    if (inst.roomLink.grid) inst.roomLink.grid->Remove(inst);
    inst.roomLink.grid = this;
    ++count_;
    Enter(inst, CellsOf(inst));
}

void CCollisionGrid::Remove(CInstance& inst) {
    if (inst.roomLink.grid != this) return;
    Leave(inst);
    inst.roomLink.grid = nullptr;
    --count_;
}

void CCollisionGrid::Moved(CInstance& inst) {
    const RCells c = CellsOf(inst);
    RRoomLink& l = inst.roomLink;
    if (c.x0 == l.cellX0 && c.y0 == l.cellY0 && c.x1 == l.cellX1 && c.y1 == l.cellY1) return;
    Leave(inst);
    Enter(inst, c);
}

void CCollisionGrid::Enter(CInstance& inst, const RCells& c) {
    RRoomLink& l = inst.roomLink;
    l.cellX0 = c.x0;
    l.cellY0 = c.y0;
    l.cellX1 = c.x1;
    l.cellY1 = c.y1;
    if (c.Big()) {
        l.bigIndex = int32_t(big_.size());
        big_.push_back(&inst);
        return;
    }
    l.bigIndex = -1;
    for (int32_t cx = c.x0; cx <= c.x1; ++cx)
        for (int32_t cy = c.y0; cy <= c.y1; ++cy) cells_[Key(cx, cy)].push_back(&inst);
}

void CCollisionGrid::Leave(CInstance& inst) {
    RRoomLink& l = inst.roomLink;
    if (l.bigIndex >= 0) {
        CInstance* last = big_.back();
        big_[size_t(l.bigIndex)] = last;
        last->roomLink.bigIndex = l.bigIndex;
        big_.pop_back();
        l.bigIndex = -1;
        return;
    }
    for (int32_t cx = l.cellX0; cx <= l.cellX1; ++cx)
        for (int32_t cy = l.cellY0; cy <= l.cellY1; ++cy) {
            auto it = cells_.find(Key(cx, cy));
            if (it != cells_.end()) Erase(it->second, &inst);
        }
}

bool CCollisionGrid::Query(int64_t left, int64_t top, int64_t right, int64_t bottom,
                           std::vector<CInstance*>& out) const {
    out.clear();
    if (left > right || top > bottom) return true;
    // Boxes are 32-bit: a region beyond that range meets the same boxes as its clipped part.
    constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
    if (right < lo || bottom < lo || left > hi || top > hi) return true;
    left = std::max(left, lo);
    top = std::max(top, lo);
    right = std::min(right, hi);
    bottom = std::min(bottom, hi);
    const int32_t x0 = Cell(left), y0 = Cell(top), x1 = Cell(right), y1 = Cell(bottom);
    if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > kMaxQueryCells) return false;
    auto meets = [&](const CInstance* i) {
        return i->bbox_right >= left && i->bbox_left <= right && i->bbox_bottom >= top &&
               i->bbox_top <= bottom;
    };
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cy = y0; cy <= y1; ++cy) {
            auto it = cells_.find(Key(cx, cy));
            if (it == cells_.end()) continue;
            for (CInstance* inst : it->second) {
                const RRoomLink& l = inst->roomLink;
                // Reported from the first cell the instance shares with the region only.
                if (std::max(l.cellX0, x0) != cx || std::max(l.cellY0, y0) != cy) continue;
                if (meets(inst)) out.push_back(inst);
            }
        }
    for (CInstance* inst : big_)
        if (meets(inst)) out.push_back(inst);
    return true;
}

} // namespace quarrow
