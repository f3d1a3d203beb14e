// The six data structures scripts keep values in (stacks, queues, lists, maps, priority
// queues, grids), the comparison of values with a tolerance, the combination of grid cells,
// and the text form each one is written to and read from.
#pragma once

#include "script/Variable_Class.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CStream;

// Negative, zero or positive. Two reals are equal within `precision` (with precision 0, within
// a tolerance relative to the smaller of the two); a real sorts before any string; strings
// compare byte by byte. NaN compares greater than anything, either way round.
int DS_Compare(const RValue& a, const RValue& b, double precision);

// How a grid cell meets a value.
enum class DSCombine { kSet = 1, kAdd = 2, kMultiply = 3 };

// Each Write appends the structure to a stream, which the caller turns into hexadecimal text.
// Every reader below parses the whole text before it touches the structure: on any mismatch
// (another kind's version, a count larger than the bytes left, a position outside the stored
// items) it answers false and the structure stays as it was.

class CDS_Stack {
  public:
    static constexpr int32_t kVersion = 101;
    int32_t Size() const { return int32_t(items_.size()); }
    void Clear();
    void Push(const RValue& v) { items_.push_back(v); }
    RValue Pop();
    RValue Top() const;
    void Write(CStream& s) const;
    bool Read(std::string_view text);

  private:
    std::vector<RValue> items_;
};

// The item array keeps what was dequeued until compaction moves the live items down, and it
// grows 16 at a time; both show in the text form, which writes the whole array.
class CDS_Queue {
  public:
    static constexpr int32_t kVersion = 201;
    int32_t Size() const { return tail_ - head_; }
    void Clear();
    void Enqueue(const RValue& v);
    RValue Dequeue();
    RValue Head() const;
    RValue Tail() const;
    void Write(CStream& s) const;
    bool Read(std::string_view text);
    int32_t HeadIndex() const { return head_; }
    int32_t TailIndex() const { return tail_; }
    size_t Capacity() const { return items_.size(); }

  private:
    std::vector<RValue> items_;
    int32_t head_ = 0;
    int32_t tail_ = 0;
};

class CDS_List {
  public:
    static constexpr int32_t kVersion = 301;
    int32_t Size() const { return int32_t(items_.size()); }
    void Clear();
    void Add(const RValue& v) { items_.push_back(v); }
    void Insert(int32_t pos, const RValue& v);
    void Replace(int32_t pos, const RValue& v);
    void Delete(int32_t pos);
    int32_t FindIndex(const RValue& v, double precision) const;
    RValue FindValue(int32_t pos) const;
    void Sort(bool ascending, double precision);
    void Shuffle();
    void Write(CStream& s) const;
    bool Read(std::string_view text);
    const std::vector<RValue>& Items() const { return items_; }

  private:
    std::vector<RValue> items_;
};

// The order an insertion sort gives when each item moves left past the items that compare
// greater than it (ascending) or not greater (descending), in O(n log n). Exposed for tests.
void DS_SortValues(std::vector<RValue>& items, bool ascending, double precision);

// Keys in ascending order (equal keys in the order they were added), held in blocks of
// bounded size with the last key of each block beside them, so a search is two binary
// searches and an insertion moves at most one block's entries. Entries live in nodes that
// never move; a hash of the exact keys answers a lookup at once while no two neighbours in
// the order compare equal or out of order under the precision, which makes the hash's entry
// the one the search would find.
class CDS_Map {
  public:
    static constexpr int32_t kVersion = 401;
    struct Entry {
        RValue key;
        RValue value;
    };

    int32_t Size() const { return int32_t(count_); }
    void Clear();
    void Add(const RValue& key, const RValue& value, double precision);
    // The first entry whose key compares equal, or null.
    RValue* Find(const RValue& key, double precision);
    bool Delete(const RValue& key, double precision);
    // The largest key below `key` and the smallest above it; null when there is none.
    const RValue* Previous(const RValue& key, double precision) const;
    const RValue* Next(const RValue& key, double precision) const;
    const RValue* First() const;
    const RValue* Last() const;
    void Write(CStream& s) const;
    bool Read(std::string_view text);
    // Every entry in order (for tests and copies).
    std::vector<Entry> Entries() const;

  private:
    static constexpr size_t kBlock = 256;
    static constexpr uint32_t kNone = UINT32_MAX;
    // A key as the blocks hold it: a real inline, so searching real keys stays in the block.
    struct Item {
        double real;
        uint32_t node;
        uint32_t isString;
    };
    struct Node {
        RValue key;
        RValue value;
        // Other nodes holding the same exact key; the hash names the first of them.
        uint32_t prevSame = kNone;
        uint32_t nextSame = kNone;
    };
    struct Place {
        size_t block;
        size_t index;
    };
    int Compare(const Item& item, const RValue& key, double precision) const;
    // A neighbouring pair that compares equal or out of order under the counted precision.
    bool Near(const Item& before, const Item& after) const;
    // First entry whose key compares not less (lower) or greater (upper) than key; the place
    // one past the end when none.
    Place FirstNotLess(const RValue& key, double precision) const;
    Place FirstGreater(const RValue& key, double precision) const;
    const Item* Before(Place p) const;
    const Item* At(Place p) const;
    void Count(double precision);
    uint32_t NewNode(const RValue& key, const RValue& value);
    void Adopt(std::vector<Entry>&& entries);
    size_t HashSlot(const RValue& key) const;
    void HashAdd(uint32_t node);
    void HashRemove(uint32_t node);

    std::vector<Node> nodes_;
    std::vector<uint32_t> freeNodes_;
    std::vector<std::vector<Item>> blocks_;
    std::vector<Item> lastItems_;
    // Open addressing over the distinct exact keys; each slot keeps its key's hash, so that
    // probing and moving slots read no node.
    struct Slot {
        uint32_t node = kNone;
        uint32_t hash = 0;
    };
    size_t HashSlot(const RValue& key, uint32_t hash) const;
    std::vector<Slot> slots_;
    size_t keys_ = 0; // distinct keys in the hash
    size_t count_ = 0;
    size_t nearPairs_ = 0;
    double counted_ = 0; // the precision nearPairs_ was counted under
    bool isCounted_ = true;
};

// Values with priorities in the order they were added (removal moves the last pair into the
// gap). An ordered index of the priorities answers the minimum and maximum; only when two
// distinct priorities lie within the precision of the extreme one (or a priority is not a
// finite number) does the answer need the walk from the start that breaks such ties. An
// ordered index of the values finds the first entry holding a value.
class CDS_Priority {
  public:
    static constexpr int32_t kVersion = 501;
    int32_t Size() const { return int32_t(values_.size()); }
    void Clear();
    void Add(const RValue& value, const RValue& priority);
    // Index of the first value that compares equal, or -1.
    int32_t FindValue(const RValue& value, double precision) const;
    const RValue& PriorityAt(int32_t i) const { return priorities_[size_t(i)]; }
    const RValue& ValueAt(int32_t i) const { return values_[size_t(i)]; }
    void ChangePriority(int32_t i, const RValue& priority);
    void Remove(int32_t i);
    // Index of the entry with the lowest (highest) priority, earliest among equals; -1 when
    // empty.
    int32_t MinIndex(double precision) const;
    int32_t MaxIndex(double precision) const;
    void Write(CStream& s) const;
    bool Read(std::string_view text);

  private:
    // A priority or a value, and the entry holding it.
    struct Key {
        RValue key;
        int32_t index;
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const;
    };
    static bool Indexed(const RValue& p);
    void IndexAdd(int32_t i);
    void IndexRemove(int32_t i);
    void Rebuild();
    int32_t ScanMin(double precision) const;
    int32_t ScanMax(double precision) const;

    std::vector<RValue> values_;
    std::vector<RValue> priorities_;
    std::set<Key, KeyLess> index_;
    // The values likewise (finite reals and strings: a value that is NaN or infinite never
    // compares equal to a finite one), for the searches by value.
    std::set<Key, KeyLess> values_index_;
    // Priorities that are NaN or infinite, which the index leaves out.
    size_t unindexed_ = 0;
};

// A cell keeps both parts of a value: setting a string leaves the number as it was and the
// other way round, and the text form writes both.
struct RGridCell {
    double real = 0;
    RValue text; // the string part; a real value here stands for the empty string
    bool isString = false;

    RValue Value() const;
    void Combine(DSCombine op, const RValue& v);
    void Assign(const RValue& v);
};

class CDS_Grid {
  public:
    static constexpr int32_t kVersion = 601;
    // More cells than this are refused (a grid of them would take gigabytes).
    static constexpr int64_t kMaxCells = int64_t{1} << 26;

    // Negative sizes give an empty grid. False (and nothing changes) when too large.
    bool Resize(int32_t w, int32_t h);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Inside(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }
    RGridCell& Cell(int32_t x, int32_t y) {
        return cells_[size_t(x) * size_t(height_) + size_t(y)];
    }
    const RGridCell& Cell(int32_t x, int32_t y) const {
        return cells_[size_t(x) * size_t(height_) + size_t(y)];
    }
    void Fill(const RValue& v);
    void Shuffle();
    void Write(CStream& s) const;
    bool Read(std::string_view text);

  private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<RGridCell> cells_; // column by column
};

} // namespace quarrow
