/*
 * Keeps each held instance's slot listed in every cell its box spans, in the dense rectangle or
 * the sparse hash, or only in the big list when the box spans too many cells. Insert, Moved and
 * Remove all go through Enter and Leave. Leave works from the slot's stored box, so it undoes
 * exactly the cells Enter chose from that box. Cover may run in between and rebuild everything by
 * making every held slot leave and enter again. Query walks the region's cells, reports each slot
 * once, then tests the big list.
 */
#include "world/Collision_Grid.h"

#include "world/Instance_Class.h"

#include <algorithm>

namespace quarrow {

namespace {

// The found entry takes the last one's place, so order within a cell is not kept. A slot missing
// from the cell is no error; Cover relies on this when it makes the slot Enter is still placing
// leave.
void Erase(std::vector<int32_t>& v, int32_t slot) {
    auto it = std::find(v.begin(), v.end(), slot);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

} // namespace

void CCollisionGrid::Normalise(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

// Counts cells, not pixels. A box 0..255 each way spans cells 0..3, so 4 by 4 = 16 cells, and is
// not big. A box 0..256 by 0..255 spans 5 by 4 = 20 cells and goes to the big list.
bool CCollisionGrid::Big(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return (int64_t(Cell(right)) - Cell(left) + 1) * (int64_t(Cell(bottom)) - Cell(top) + 1) >
           kMaxInstanceCells;
}

CCollisionGrid::~CCollisionGrid() {
    // Still-linked instances are left pointing at no grid, so a later Insert or Remove on them
    // never reaches this destroyed one.
    for (CInstance* inst : insts_)
        if (inst) {
            inst->roomLink.grid = nullptr;
            inst->roomLink.slot = -1;
        }
}

void CCollisionGrid::Insert(CInstance& inst) {
    if (inst.roomLink.grid == this) return;
    if (inst.roomLink.grid) inst.roomLink.grid->Remove(inst);
    int32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = int32_t(slots_.size());
        slots_.emplace_back();
        insts_.push_back(nullptr);
        bigIndex_.push_back(-1);
    }
    // This is set before Enter, so a Cover started from Enter counts this slot among the held ones
    // and enters it again.
    insts_[size_t(slot)] = &inst;
    ++changes_;
    inst.roomLink.grid = this;
    inst.roomLink.slot = slot;
    Enter(slot);
}

void CCollisionGrid::Remove(CInstance& inst) {
    if (inst.roomLink.grid != this) return;
    const int32_t slot = inst.roomLink.slot;
    Leave(slot);
    ++changes_;
    insts_[size_t(slot)] = nullptr;
    free_.push_back(slot);
    inst.roomLink.grid = nullptr;
    inst.roomLink.slot = -1;
}

void CCollisionGrid::Moved(CInstance& inst) {
    ++changes_;
    // The instance must be held here: its slot is read without a check.
    RSlot& s = slots_[size_t(inst.roomLink.slot)];
    int32_t l = inst.bbox_left, t = inst.bbox_top, r = inst.bbox_right, b = inst.bbox_bottom;
    Normalise(l, t, r, b);
    // Same cells give the same Big answer and the same lists. Only the copy that Query's box test
    // reads needs refreshing.
    if (Cell(l) == Cell(s.left) && Cell(t) == Cell(s.top) && Cell(r) == Cell(s.right) &&
        Cell(b) == Cell(s.bottom)) {
        s = RSlot{l, t, r, b};
        return;
    }
    Leave(inst.roomLink.slot);
    Enter(inst.roomLink.slot);
}

std::vector<int32_t>* CCollisionGrid::CellAt(int32_t cx, int32_t cy, bool make) {
    const int64_t dx = int64_t(cx) - denseX0_, dy = int64_t(cy) - denseY0_;
    if (dx >= 0 && dx < denseW_ && dy >= 0 && dy < denseH_)
        return &dense_[size_t(dy * denseW_ + dx)];
    // With make set, a missing hash cell is created empty. Leave passes false, so erasing never
    // adds cells.
    if (make) return &sparse_[Key(cx, cy)];
    auto it = sparse_.find(Key(cx, cy));
    return it == sparse_.end() ? nullptr : &it->second;
}

const std::vector<int32_t>* CCollisionGrid::CellAt(int32_t cx, int32_t cy) const {
    return const_cast<CCollisionGrid*>(this)->CellAt(cx, cy, false);
}

void CCollisionGrid::Cover(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The new rectangle takes in both the asked cells and the current rectangle, so no cell that
    // is already dense drops out.
    int64_t nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
    if (denseW_ > 0) {
        nx0 = std::min<int64_t>(nx0, denseX0_);
        ny0 = std::min<int64_t>(ny0, denseY0_);
        nx1 = std::max<int64_t>(nx1, int64_t(denseX0_) + denseW_ - 1);
        ny1 = std::max<int64_t>(ny1, int64_t(denseY0_) + denseH_ - 1);
    }
    // A margin of half the size each way, so that growing is rare.
    const int64_t mw = (nx1 - nx0 + 1) / 2 + 1, mh = (ny1 - ny0 + 1) / 2 + 1;
    int64_t w = nx1 - nx0 + 1, h = ny1 - ny0 + 1;
    if (w * h > kMaxDenseCells) return;
    // For example, a union 10 cells wide gets mw = 6 and becomes 22 wide. If the margin would pass
    // the bound it is dropped; if even the bare union passes the bound, nothing changes and the
    // cells stay hashed.
    if ((w + 2 * mw) * (h + 2 * mh) <= kMaxDenseCells) {
        nx0 -= mw;
        ny0 -= mh;
        w += 2 * mw;
        h += 2 * mh;
    }
    if (nx0 < INT32_MIN || ny0 < INT32_MIN || nx0 + w - 1 > INT32_MAX || ny0 + h - 1 > INT32_MAX)
        return;
    std::vector<int32_t> held;
    for (size_t i = 0; i < insts_.size(); ++i)
        if (insts_[i]) held.push_back(int32_t(i));
    // Slots leave while the old rectangle and hash still hold them. Each then enters again under
    // its instance's current box.
    for (int32_t slot : held) Leave(slot);
    sparse_.clear();
    denseX0_ = int32_t(nx0);
    denseY0_ = int32_t(ny0);
    denseW_ = int32_t(w);
    denseH_ = int32_t(h);
    dense_.assign(size_t(w * h), {});
    for (int32_t slot : held) Enter(slot);
}

void CCollisionGrid::Enter(int32_t slot) {
    RSlot& s = slots_[size_t(slot)];
    const CInstance& inst = *insts_[size_t(slot)];
    s.left = inst.bbox_left;
    s.top = inst.bbox_top;
    s.right = inst.bbox_right;
    s.bottom = inst.bbox_bottom;
    Normalise(s.left, s.top, s.right, s.bottom);
    const int32_t x0 = Cell(s.left), y0 = Cell(s.top), x1 = Cell(s.right), y1 = Cell(s.bottom);
    if (s.Big()) {
        bigIndex_[size_t(slot)] = int32_t(big_.size());
        big_.push_back(slot);
        return;
    }
    bigIndex_[size_t(slot)] = -1;
    auto inside = [&] {
        return x0 >= denseX0_ && y0 >= denseY0_ && int64_t(x1) < int64_t(denseX0_) + denseW_ &&
               int64_t(y1) < int64_t(denseY0_) + denseH_;
    };
    // The far-away box of instances without a shape is never worth covering.
    const bool shapeless = s.left == CInstance::kNoBox && s.right == CInstance::kNoBox;
    // When the rectangle grew enough, Cover has already entered this slot again, so this call is
    // done. Otherwise the slot's cells are filled below, some in the rectangle and the rest in the
    // hash.
    if (!inside() && !shapeless) {
        Cover(x0, y0, x1, y1);
        // Covering entered every held slot again, this one included, when it grew.
        if (inside()) return;
    }
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cy = y0; cy <= y1; ++cy) CellAt(cx, cy, true)->push_back(slot);
}

void CCollisionGrid::Leave(int32_t slot) {
    const RSlot& s = slots_[size_t(slot)];
    int32_t& big = bigIndex_[size_t(slot)];
    // The last entry of big_ fills the gap and its index is updated. Setting big to -1 last keeps
    // this right when the slot is itself the last entry.
    if (big >= 0) {
        const int32_t last = big_.back();
        big_[size_t(big)] = last;
        bigIndex_[size_t(last)] = big;
        big_.pop_back();
        big = -1;
        return;
    }
    for (int32_t cx = Cell(s.left); cx <= Cell(s.right); ++cx)
        for (int32_t cy = Cell(s.top); cy <= Cell(s.bottom); ++cy)
            if (std::vector<int32_t>* cell = CellAt(cx, cy, false)) Erase(*cell, slot);
}

bool CCollisionGrid::Query(int64_t left, int64_t top, int64_t right, int64_t bottom,
                           std::vector<CInstance*>& out) const {
    out.clear();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Boxes are 32-bit: a region beyond that range meets the same boxes as its clipped part.
    constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
    if (right < lo || bottom < lo || left > hi || top > hi) return true;
    left = std::max(left, lo);
    top = std::max(top, lo);
    right = std::min(right, hi);
    bottom = std::min(bottom, hi);
    const int32_t x0 = Cell(left), y0 = Cell(top), x1 = Cell(right), y1 = Cell(bottom);
    // Pixels 0..2047 each way give 32 by 32 = 1024 cells and are answered. Pixels 0..2048 give 33
    // by 33 cells, so the call returns false with out empty.
    if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > kMaxQueryCells) return false;
    auto meets = [&](const RSlot& s) {
        return s.right >= left && s.left <= right && s.bottom >= top && s.top <= bottom;
    };
    for (int32_t cy = y0; cy <= y1; ++cy)
        for (int32_t cx = x0; cx <= x1; ++cx) {
            const std::vector<int32_t>* cell = CellAt(cx, cy);
            if (!cell) continue;
            for (int32_t slot : *cell) {
                const RSlot& s = slots_[size_t(slot)];
                // Reported from the first cell the instance shares with the region only.
                if (std::max(Cell(s.left), x0) != cx || std::max(Cell(s.top), y0) != cy) continue;
                if (meets(s)) out.push_back(insts_[size_t(slot)]);
            }
        }
    for (int32_t slot : big_)
        if (meets(slots_[size_t(slot)])) out.push_back(insts_[size_t(slot)]);
    return true;
}

} // namespace quarrow
