// The broadphase of a run-time room: the bounding boxes of its active instances hashed into
// square cells, kept current as boxes change, so that a collision search looks only at the
// instances near its region. Instances too large for a few cells sit in one list that every
// search looks at. The grid only narrows the candidates; the tests that decide stay exact.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quarrow {

class CInstance;

class CCollisionGrid {
  public:
    // Cells are 64 room pixels square.
    static constexpr int kCellShift = 6;
    // An instance spanning more cells than this goes to the list of large ones.
    static constexpr int64_t kMaxInstanceCells = 16;
    // A region spanning more cells than this is cheaper to answer by walking the list.
    static constexpr int64_t kMaxQueryCells = 1024;

    CCollisionGrid() = default;
    CCollisionGrid(const CCollisionGrid&) = delete;
    CCollisionGrid& operator=(const CCollisionGrid&) = delete;
    // Unlinks whatever instances are still held.
    ~CCollisionGrid();

    // Enters an instance under its current box; it then reports every box change here.
    void Insert(CInstance& inst);
    void Remove(CInstance& inst);
    // The instance's box changed.
    void Moved(CInstance& inst);
    int Count() const { return count_; }

    // Every held instance whose box meets the inclusive pixel region, each once, in no
    // particular order. False when the region is too large for the grid to help; `out` is
    // then left empty and the caller walks its list instead.
    bool Query(int64_t left, int64_t top, int64_t right, int64_t bottom,
               std::vector<CInstance*>& out) const;

  private:
    struct RCells {
        int32_t x0, y0, x1, y1;
        bool Big() const;
    };
    static RCells CellsOf(const CInstance& inst);
    static uint64_t Key(int32_t cx, int32_t cy) {
        return uint64_t(uint32_t(cx)) << 32 | uint32_t(cy);
    }
    void Enter(CInstance& inst, const RCells& c);
    void Leave(CInstance& inst);

    std::unordered_map<uint64_t, std::vector<CInstance*>> cells_;
    std::vector<CInstance*> big_;
    int count_ = 0;
};

} // namespace quarrow
