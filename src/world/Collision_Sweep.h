// The candidate pairs of one collision step for a pair of objects, found all at once. Asking
// the room's grid once per instance, in list order, reads cells and boxes scattered over the
// heap, one miss after another, so the cost per instance grows with the room. Here the boxes
// of both lists are copied once into compact tables grouped by cell, the pairs are found by
// walking those tables in order, and sorted back to the order of the lists. The pairs are a
// snapshot: whoever uses them must stop as soon as the room reports a change
// (CRunRoom::Changes).
#pragma once

#include <cstdint>
#include <vector>

namespace quarrow {

class CRunRoom;

class CCollisionSweep {
  public:
    // Every pair of an instance of object `a` and one of object `b` (a later one, when a and b
    // are the same object) whose boxes meet, taken with sides in order: the partners the grid
    // would give each instance of `a`.
    void Build(const CRunRoom& room, int32_t a, int32_t b);
    // The pairs as (position in a's list) << 32 | (position in b's list), ascending.
    const std::vector<uint64_t>& Pairs() const { return pairs_; }

    static int32_t First(uint64_t pair) { return int32_t(pair >> 32); }
    static int32_t Second(uint64_t pair) { return int32_t(uint32_t(pair)); }

  private:
    struct RBox {
        int32_t index, left, top, right, bottom;
        bool Meets(const RBox& o) const {
            return right >= o.left && left <= o.right && bottom >= o.top && top <= o.bottom;
        }
    };
    // A box entered under one of its cells.
    struct RItem {
        RBox box;
        int32_t cx, cy;
    };
    // One list's boxes, those too large for cells apart, and its cells grouped by bucket.
    struct RTable {
        std::vector<RBox> boxes; // by position
        std::vector<int32_t> big;
        std::vector<uint32_t> start; // per bucket, where its items begin; one more at the end
        std::vector<RItem> items;
        int64_t entries = 0;
    };
    void Load(const CRunRoom& room, int32_t object, RTable& t) const;
    void Fill(RTable& t);
    uint32_t Bucket(int32_t cx, int32_t cy) const;

    RTable a_, b_;
    std::vector<uint32_t> fill_;
    std::vector<uint64_t> pairs_;
    int bits_ = 0;
};

} // namespace quarrow
