// The broadphase of a run-time room: the bounding boxes of its active instances entered into
// square cells, kept current as boxes change, so that a collision search looks only at the
// instances near its region. The cells where instances are form one dense rectangle, grown
// (and refilled) as instances reach beyond it up to a bounded size; cells further out are
// hashed. Each held instance has a slot with a copy of its box, so that a search reads compact
// slots and touches only the instances whose boxes meet its region. Instances too large for a
// few cells sit in one list that every search looks at. The grid only narrows the candidates;
// the tests that decide stay exact.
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
    // The dense rectangle of cells grows up to this many cells.
    static constexpr int64_t kMaxDenseCells = int64_t{1} << 20;

    // The cell a pixel lies in.
    static int32_t Cell(int64_t pixel) { return int32_t(pixel >> kCellShift); }
    // A box as the grid holds it: sides in order. An inverted box (a mask with no pixel set
    // keeps one) still meets, in the box tests, what spans the pixels between its sides.
    static void Normalise(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    // Whether a box (sides in order) spans more cells than an instance may: such instances go
    // to the list of large ones.
    static bool Big(int32_t left, int32_t top, int32_t right, int32_t bottom);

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
    int Count() const { return int(slots_.size() - free_.size()); }
    // Grows with every insertion, removal and box change.
    uint64_t Changes() const { return changes_; }

    // Every held instance whose box meets the inclusive pixel region (sides taken in order, so
    // an inverted box or region spans the pixels between its sides), each once, in no
    // particular order. False when the region is too large for the grid to help; `out` is
    // then left empty and the caller walks its list instead.
    bool Query(int64_t left, int64_t top, int64_t right, int64_t bottom,
               std::vector<CInstance*>& out) const;

  private:
    // A copy of a held instance's box, kept apart from the instance pointers and small,
    // since searches read them at random. The cells a slot is entered in are those of its box
    // (a box change that leaves the cells only refreshes the copy).
    struct RSlot {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool Big() const { return CCollisionGrid::Big(left, top, right, bottom); }
    };
    static uint64_t Key(int32_t cx, int32_t cy) {
        return uint64_t(uint32_t(cx)) << 32 | uint32_t(cy);
    }
    // Copies the instance's box into the slot and enters the slot's cells (or the big list).
    void Enter(int32_t slot);
    void Leave(int32_t slot);
    // The slots of a cell; null when it has none yet and `make` is false.
    std::vector<int32_t>* CellAt(int32_t cx, int32_t cy, bool make);
    const std::vector<int32_t>* CellAt(int32_t cx, int32_t cy) const;
    // Grows the dense rectangle to take in the cells, when it stays within its bound, and
    // enters every held slot again.
    void Cover(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    std::vector<RSlot> slots_;
    std::vector<CInstance*> insts_; // per slot; null while free
    std::vector<int32_t> bigIndex_; // per slot: its place in big_, or -1
    std::vector<int32_t> free_;
    // The dense rectangle: cells denseX0.. (denseW wide) by denseY0.. (denseH high), by rows.
    int32_t denseX0_ = 0, denseY0_ = 0, denseW_ = 0, denseH_ = 0;
    std::vector<std::vector<int32_t>> dense_;
    std::unordered_map<uint64_t, std::vector<int32_t>> sparse_;
    std::vector<int32_t> big_;
    uint64_t changes_ = 0;
};

} // namespace quarrow
