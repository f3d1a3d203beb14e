/*
 * Finds the candidate pairs in three passes. Load copies each list's boxes in list order and sets
 * apart those too large for cells. Fill counting-sorts the other boxes' cells into hash buckets.
 * Build then joins the two tables bucket by bucket, walks the large boxes against whole lists, and
 * sorts the packed pairs. Bucket reads bits_, so Build sets it before either Fill. When both
 * objects are the same, only a_ is loaded and filled, and each pair keeps the lower position
 * first.
 */
#include "world/Collision_Sweep.h"

#include "world/Collision_Grid.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"

#include <algorithm>
#include <bit>

namespace quarrow {

namespace {

int32_t Cell(int32_t pixel) {
    return CCollisionGrid::Cell(pixel);
}

// The casts through uint32_t keep a negative first value from spreading into the second half.
// Sorting the packed values orders them by first, then by second.
uint64_t Pair(int32_t first, int32_t second) {
    return uint64_t(uint32_t(first)) << 32 | uint32_t(second);
}

template <class F> void ForCells(int32_t left, int32_t top, int32_t right, int32_t bottom, F f) {
    for (int32_t cy = Cell(top); cy <= Cell(bottom); ++cy)
        for (int32_t cx = Cell(left); cx <= Cell(right); ++cx) f(cx, cy);
}

} // namespace

// Multiplicative hash of the cell: the top bits_ bits of the product pick one of 2^bits_ buckets.
// Different cells can share a bucket, so users of a bucket must compare cx and cy.
uint32_t CCollisionSweep::Bucket(int32_t cx, int32_t cy) const {
    const uint64_t key = uint64_t(uint32_t(cx)) << 32 | uint32_t(cy);
    return uint32_t((key * 0x9E3779B97F4A7C15u) >> (64 - bits_));
}

void CCollisionSweep::Load(const CRunRoom& room, int32_t object, RTable& t) const {
    const int n = room.InstanceCount(object);
    t.boxes.clear();
    t.big.clear();
    t.entries = 0;
    t.boxes.reserve(size_t(n));
    for (int j = 0; j < n; ++j) {
        const CInstance* inst = room.InstanceAt(object, j);
        RBox b{j, inst->bbox_left, inst->bbox_top, inst->bbox_right, inst->bbox_bottom};
        CCollisionGrid::Normalise(b.left, b.top, b.right, b.bottom);
        t.boxes.push_back(b);
        // t.big stays ascending because j rises, which Fill's merge and Build's binary_search rely
        // on. entries counts cell slots: a box over cells 2..4 across and 1..1 down adds 3.
        if (CCollisionGrid::Big(b.left, b.top, b.right, b.bottom))
            t.big.push_back(j);
        else
            t.entries += (int64_t(Cell(b.right)) - Cell(b.left) + 1) *
                         (int64_t(Cell(b.bottom)) - Cell(b.top) + 1);
    }
}

// Counting sort: each bucket's count goes to start[bucket + 1], a running sum turns the counts
// into starts, and fill_ serves as each bucket's write cursor.
void CCollisionSweep::Fill(RTable& t) {
    t.start.assign((size_t(1) << bits_) + 1, 0);
    t.items.resize(size_t(t.entries));
    size_t big = 0;
    // Walks t.big alongside the boxes, both ascending by index; that is why big is reset to 0
    // before the second pass.
    auto small = [&](const RBox& b) {
        if (big < t.big.size() && t.big[big] == b.index) return ++big, false;
        return true;
    };
    for (const RBox& b : t.boxes)
        if (small(b))
            ForCells(b.left, b.top, b.right, b.bottom,
                     [&](int32_t cx, int32_t cy) { ++t.start[Bucket(cx, cy) + 1]; });
    for (size_t k = 1; k < t.start.size(); ++k) t.start[k] += t.start[k - 1];
    fill_.assign(t.start.begin(), t.start.end() - 1);
    big = 0;
    for (const RBox& b : t.boxes)
        if (small(b))
            ForCells(b.left, b.top, b.right, b.bottom, [&](int32_t cx, int32_t cy) {
                t.items[fill_[Bucket(cx, cy)]++] = {b, cx, cy};
            });
}

void CCollisionSweep::Build(const CRunRoom& room, int32_t a, int32_t b) {
    const bool same = a == b;
    Load(room, a, a_);
    if (!same) Load(room, b, b_);
    const RTable& tb = same ? a_ : b_;
    // About two buckets per item keeps the buckets short.
    bits_ = std::max(4, int(std::bit_width(uint64_t(std::max(a_.entries, tb.entries)) * 2)));
    Fill(a_);
    if (!same) Fill(b_);

    pairs_.clear();
    // A pair is found in the first cell its two boxes share only.
    for (size_t h = 0; h + 1 < a_.start.size(); ++h)
        for (uint32_t p = a_.start[h]; p < a_.start[h + 1]; ++p) {
            const RItem& x = a_.items[p];
            for (uint32_t q = tb.start[h]; q < tb.start[h + 1]; ++q) {
                const RItem& y = tb.items[q];
                if (x.cx != y.cx || x.cy != y.cy) continue;
                if (same && y.box.index <= x.box.index) continue;
                // Only the cell at the larger left cell and larger top cell of the two boxes
                // reports them. Boxes over cells 0..2 and 1..3 across share cells 1 and 2, and
                // only cell 1 passes.
                if (std::max(Cell(x.box.left), Cell(y.box.left)) != x.cx ||
                    std::max(Cell(x.box.top), Cell(y.box.top)) != x.cy)
                    continue;
                if (x.box.Meets(y.box)) pairs_.push_back(Pair(x.box.index, y.box.index));
            }
        }
    // Boxes too large for cells meet everything by a walk; a pair of two such boxes once.
    for (int32_t i : a_.big)
        for (const RBox& y : tb.boxes)
            if (a_.boxes[size_t(i)].Meets(y) && (!same || y.index != i)) {
                // With one object, a pair of two large boxes passes only while y.index > i, so it
                // is pushed once. A large box with a small one is pushed with the lower position
                // first.
                if (!same)
                    pairs_.push_back(Pair(i, y.index));
                else if (y.index > i || !std::binary_search(a_.big.begin(), a_.big.end(), y.index))
                    pairs_.push_back(Pair(std::min(i, y.index), std::max(i, y.index)));
            }
    // Large boxes of b meet a's boxes here, except a's large ones, whose pairs the walk above
    // already pushed.
    if (!same)
        for (int32_t j : tb.big)
            for (const RBox& x : a_.boxes)
                if (x.Meets(tb.boxes[size_t(j)]) &&
                    !std::binary_search(a_.big.begin(), a_.big.end(), x.index))
                    pairs_.push_back(Pair(x.index, j));
    std::sort(pairs_.begin(), pairs_.end());
}

} // namespace quarrow
