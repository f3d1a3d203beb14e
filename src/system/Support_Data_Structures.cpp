/*
 * Implements the script data structures (stack, queue, list, sorted map, priority queue and grid)
 * over RValue items that are either reals or strings. DS_Compare supplies the ordering that most
 * searches, sorts and lookups share: reals before strings, reals equal within a tolerance, strings
 * byte by byte. DS_SortValues reproduces what an insertion sort under that tolerance would
 * produce, using an exact sort plus per-cluster work when every real is finite, and a
 * position-ordered treap otherwise. The map keeps sorted blocks with a hash index that it consults
 * only while its neighbour count shows no near or inverted pairs. Each structure writes a version,
 * a count and its values to a CStream, and reads them back through ParseText, which assigns
 * members only after the whole text has parsed.
 */
#include "system/Support_Data_Structures.h"

#include "data/Support_Stream.h"
#include "script/Function_Math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace quarrow {

namespace {

// A stored value takes at least its kind, its real part and its string's length.
constexpr size_t kMinValueBytes = 16;

// Returns 0 when x and y differ by at most the tolerance, else -1 or 1 by plain order. Because a
// NaN fails both tests, it compares as 1 on either side.
int CompareReals(double x, double y, double precision) {
    double tolerance = precision;
    // Precision 0 means a relative tolerance of 1e-12 times the smaller magnitude, floored at
    // 1e-12. For example, x = 1e6 and y = 1e6 + 1e-7 give a tolerance of 1e-6, so they compare
    // equal. With one infinite operand the tolerance itself becomes infinite.
    if (precision == 0) tolerance = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    if (std::fabs(x - y) <= tolerance) return 0;
    return x < y ? -1 : 1;
}

// Folds string_view::compare's arbitrary sign into -1, 0 or 1, so callers can test results for
// equality.
int CompareStrings(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The order without tolerance: reals by value, then strings byte by byte.
bool ExactLess(const RValue& a, const RValue& b) {
    // Every real sorts before every string, matching DS_Compare's kind order. This is a strict
    // weak order only while no real is NaN, which each caller ensures.
    if (a.IsReal() != b.IsReal()) return a.IsReal();
    if (a.IsReal()) return a.Real() < b.Real();
    return a.Str() < b.Str();
}

// Runs `parse` on the stream of `text` after checking the version; false on any mismatch or
// read past the end.
template <class F> bool ParseText(std::string_view text, int32_t version, F parse) {
    // The version is read inside the try, so a text too short to hold it also yields false rather
    // than an exception.
    CStream s = HexToStream(text);
    try {
        if (s.ReadInteger() != version) return false;
        return parse(s);
    } catch (const StreamError&) {
        return false;
    }
}

// A stored count of items that must all still follow.
int32_t ReadCount(CStream& s, size_t perItem) {
    // A negative count is turned into a StreamError, so ParseText reports it as a failed read.
    const int32_t n = s.ReadInteger();
    if (n < 0) throw StreamError("negative count");
    // CheckCount runs before ReadValues reserves n slots, so a huge stored count is judged against
    // the bytes per item before any memory is requested for it.
    s.CheckCount(n, perItem);
    return n;
}

std::vector<RValue> ReadValues(CStream& s, int32_t n) {
    std::vector<RValue> out;
    // n has already passed ReadCount, so it is non-negative and the size_t cast cannot wrap.
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(ReadValue(s));
    return out;
}

} // namespace

// Reals always order before strings. For example, DS_Compare(5, "a", p) is -1 for any precision,
// and two strings ignore the precision entirely.
int DS_Compare(const RValue& a, const RValue& b, double precision) {
    if (a.IsReal()) {
        if (!b.IsReal()) return -1;
        return CompareReals(a.Real(), b.Real(), precision);
    }
    if (b.IsReal()) return 1;
    return CompareStrings(a.Str(), b.Str());
}

// ---- stack ----

void CDS_Stack::Clear() {
    // shrink_to_fit also returns the capacity, so a cleared stack holds no memory.
    items_.clear();
    items_.shrink_to_fit();
}

RValue CDS_Stack::Pop() {
    // An empty stack yields a default RValue instead of failing, and Top behaves the same way.
    if (items_.empty()) return RValue();
    RValue v = std::move(items_.back());
    items_.pop_back();
    return v;
}

RValue CDS_Stack::Top() const {
    return items_.empty() ? RValue() : items_.back();
}

// The layout is version, count, then the values from bottom to top, which is the order Read
// restores.
void CDS_Stack::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(Size());
    for (const RValue& v : items_) WriteValue(s, v);
}

bool CDS_Stack::Read(std::string_view text) {
    return ParseText(text, kVersion, [&](CStream& s) {
        const int32_t n = ReadCount(s, kMinValueBytes);
        // items_ is replaced only after every value has been read, so a read that throws leaves
        // the stack as it was.
        items_ = ReadValues(s, n);
        return true;
    });
}

// ---- queue ----

void CDS_Queue::Clear() {
    // Resetting both indices together keeps the invariant 0 <= head_ <= tail_ <= items_.size().
    items_.clear();
    items_.shrink_to_fit();
    head_ = tail_ = 0;
}

void CDS_Queue::Enqueue(const RValue& v) {
    // The buffer grows 16 slots past tail_ at a time. Slots before head_ stay allocated until
    // Dequeue compacts them.
    if (size_t(tail_) >= items_.size()) items_.resize(size_t(tail_) + 16);
    items_[size_t(tail_)] = v;
    ++tail_;
}

RValue CDS_Queue::Dequeue() {
    RValue v;
    // On an empty queue v stays a default RValue, but the compaction test below still runs.
    if (head_ < tail_) v = items_[size_t(head_++)];
    // Compaction runs once more than 16 slots are dead and they outnumber half of tail_. For
    // example, head_ 17 and tail_ 30 move items 17..29 down to 0..12, leaving head_ 0 and tail_
    // 13. The buffer keeps its size.
    if (head_ > 16 && head_ > tail_ / 2) {
        std::move(items_.begin() + head_, items_.begin() + tail_, items_.begin());
        tail_ -= head_;
        head_ = 0;
    }
    return v;
}

RValue CDS_Queue::Head() const {
    // The live items are items_[head_, tail_). Head and Tail return a default RValue when the
    // queue is empty.
    return head_ < tail_ ? items_[size_t(head_)] : RValue();
}

RValue CDS_Queue::Tail() const {
    return head_ < tail_ ? items_[size_t(tail_ - 1)] : RValue();
}

void CDS_Queue::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    // tail_, head_ and the whole buffer are written, dead slots included, so Read restores the
    // exact indices as well as the contents.
    s.WriteInteger(tail_);
    s.WriteInteger(head_);
    s.WriteInteger(int32_t(items_.size()));
    for (const RValue& v : items_) WriteValue(s, v);
}

bool CDS_Queue::Read(std::string_view text) {
    return ParseText(text, kVersion, [&](CStream& s) {
        const int32_t tail = s.ReadInteger();
        const int32_t head = s.ReadInteger();
        const int32_t n = ReadCount(s, kMinValueBytes);
        // The indices must satisfy 0 <= head <= tail <= n, or the text is refused before any
        // member changes.
        if (head < 0 || head > tail || tail > n) return false;
        items_ = ReadValues(s, n);
        head_ = head;
        tail_ = tail;
        return true;
    });
}

// ---- list ----

void CDS_List::Clear() {
    items_.clear();
    items_.shrink_to_fit();
}

void CDS_List::Insert(int32_t pos, const RValue& v) {
    // An insert position may equal Size(), which appends. Replace, Delete and FindValue accept
    // only 0..Size()-1, and any other position is silently ignored.
    if (pos < 0 || pos > Size()) return;
    items_.insert(items_.begin() + pos, v);
}

void CDS_List::Replace(int32_t pos, const RValue& v) {
    if (pos < 0 || pos >= Size()) return;
    items_[size_t(pos)] = v;
}

void CDS_List::Delete(int32_t pos) {
    if (pos < 0 || pos >= Size()) return;
    items_.erase(items_.begin() + pos);
}

// Returns the first position whose item compares equal within the precision, or -1 when there is
// none.
int32_t CDS_List::FindIndex(const RValue& v, double precision) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (DS_Compare(items_[i], v, precision) == 0) return int32_t(i);
    return -1;
}

RValue CDS_List::FindValue(int32_t pos) const {
    if (pos < 0 || pos >= Size()) return RValue();
    return items_[size_t(pos)];
}

void CDS_List::Sort(bool ascending, double precision) {
    DS_SortValues(items_, ascending, precision);
}

void CDS_List::Shuffle() {
    const uint32_t n = uint32_t(items_.size());
    // The shuffle performs 8·n random swaps of two uniformly chosen slots. An empty list gets zero
    // rounds, so RandomBelow(0) is never reached.
    const uint64_t rounds = uint64_t(n) * 8;
    for (uint64_t k = 0; k < rounds; ++k) {
        const uint32_t i = RandomBelow(n);
        const uint32_t j = RandomBelow(n);
        std::swap(items_[i], items_[j]);
    }
}

void CDS_List::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(Size());
    for (const RValue& v : items_) WriteValue(s, v);
}

bool CDS_List::Read(std::string_view text) {
    return ParseText(text, kVersion, [&](CStream& s) {
        const int32_t n = ReadCount(s, kMinValueBytes);
        items_ = ReadValues(s, n);
        return true;
    });
}

// ---- sorting ----

namespace {

// The insertion sort moves each item left past every item it must pass; the item stops just
// after the rightmost earlier item that it does not pass. Which earlier items it passes is a
// threshold on the order of values (the comparison's tolerance is monotone), so a sequence
// tree that knows the extreme values of each subtree finds that item in O(log n). The tree is
// a treap ordered by position.
class CInsertionTreap {
  public:
    // Holds a reference to items, so the vector must outlive the object and stay unchanged while
    // Order runs.
    CInsertionTreap(const std::vector<RValue>& items, bool ascending, double precision)
        : items_(items), ascending_(ascending), precision_(precision), nodes_(items.size()) {}

    // Items are inserted in input order. Before item i goes in, the tree holds items 0..i-1 in the
    // sequence the insertion sort would have given them. Each insert is a split at the found
    // position followed by two merges.
    std::vector<uint32_t> Order() {
        // Priorities come from a shift-xor sequence started from a fixed seed. The resulting order
        // does not depend on them; they only keep the tree shallow.
        uint64_t seed = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < items_.size(); ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            Node& n = nodes_[i];
            n.priority = uint32_t(seed >> 32);
            InitSummary(int32_t(i));
            // after is -1 when no earlier item stops item i, so the insert lands at position 0.
            const int64_t after = RightmostStop(int32_t(i));
            Insert(int32_t(i), after + 1);
        }
        std::vector<uint32_t> out;
        out.reserve(items_.size());
        std::vector<int32_t> stack;
        int32_t t = root_;
        // Iterative in-order walk with an explicit stack, which avoids recursion depth on an
        // unbalanced tree.
        while (t >= 0 || !stack.empty()) {
            while (t >= 0) {
                stack.push_back(t);
                t = nodes_[size_t(t)].left;
            }
            t = stack.back();
            stack.pop_back();
            out.push_back(uint32_t(t));
            t = nodes_[size_t(t)].right;
        }
        return out;
    }

  private:
    // Node i stands for items_[i]. Children are node indices, with -1 meaning none, and size
    // counts the nodes of the subtree.
    struct Node {
        int32_t left = -1, right = -1;
        uint32_t priority = 0;
        int32_t size = 1;
        // Over the subtree: the extreme reals other than NaN, whether NaN or strings occur, and
        // the items holding the extreme strings.
        double minReal = 0, maxReal = 0;
        bool hasReal = false, hasNaN = false, hasString = false;
        bool hasFinite = false, hasPosInf = false, hasNegInf = false;
        int32_t minString = -1, maxString = -1;
    };

    std::string_view Str(int32_t i) const { return items_[size_t(i)].Str(); }

    // Sets only the fields for this item's kind. Pull clears the flags first, and Absorb
    // overwrites the extremes whenever a flag was still false.
    void InitSummary(int32_t i) {
        Node& n = nodes_[size_t(i)];
        const RValue& v = items_[size_t(i)];
        if (v.IsString()) {
            n.hasString = true;
            n.minString = n.maxString = i;
        } else if (std::isnan(v.Real())) {
            n.hasNaN = true;
        } else {
            n.hasReal = true;
            n.minReal = n.maxReal = v.Real();
            n.hasFinite = std::isfinite(v.Real());
            n.hasPosInf = v.Real() > 0 && !n.hasFinite;
            n.hasNegInf = v.Real() < 0 && !n.hasFinite;
        }
    }

    // The string extremes are kept as item indices and compared through Str. This avoids copying
    // strings into every node.
    void Absorb(Node& n, const Node& c) {
        n.size += c.size;
        if (c.hasReal) {
            if (!n.hasReal) {
                n.minReal = c.minReal;
                n.maxReal = c.maxReal;
            } else {
                n.minReal = std::min(n.minReal, c.minReal);
                n.maxReal = std::max(n.maxReal, c.maxReal);
            }
            n.hasReal = true;
        }
        n.hasNaN = n.hasNaN || c.hasNaN;
        n.hasFinite = n.hasFinite || c.hasFinite;
        n.hasPosInf = n.hasPosInf || c.hasPosInf;
        n.hasNegInf = n.hasNegInf || c.hasNegInf;
        if (c.hasString) {
            if (!n.hasString) {
                n.minString = c.minString;
                n.maxString = c.maxString;
            } else {
                if (Str(c.minString) < Str(n.minString)) n.minString = c.minString;
                if (Str(c.maxString) > Str(n.maxString)) n.maxString = c.maxString;
            }
            n.hasString = true;
        }
    }

    // Must run after any change of children, bottom-up, because a parent's summary absorbs its
    // children's stored summaries.
    void Pull(int32_t t) {
        Node& n = nodes_[size_t(t)];
        n.size = 1;
        n.hasReal = n.hasNaN = n.hasString = false;
        n.hasFinite = n.hasPosInf = n.hasNegInf = false;
        InitSummary(t);
        if (n.left >= 0) Absorb(n, nodes_[size_t(n.left)]);
        if (n.right >= 0) Absorb(n, nodes_[size_t(n.right)]);
    }

    // Does the item `x` stop at some item of the subtree (ascending: an item that does not
    // compare greater; descending: one that compares greater)?
    bool StopsIn(int32_t t, const RValue& x) const {
        const Node& n = nodes_[size_t(t)];
        // Any finite real against an infinite x gives the same comparison result, so the value 0
        // stands in for all of them. Each infinity is tested on its own, since precision 0 makes
        // +inf and -inf compare equal. Strings and NaN compare greater than any real, so they stop
        // x only when descending.
        if (x.IsReal() && std::isinf(x.Real())) {
            // Against an infinity the tolerance is no threshold (with precision 0 the two
            // infinities compare equal), but every finite real answers alike.
            auto stops = [&](double y) {
                const int c = CompareReals(y, x.Real(), precision_);
                return ascending_ ? c <= 0 : c > 0;
            };
            return (n.hasFinite && stops(0)) || (n.hasPosInf && stops(HUGE_VAL)) ||
                   (n.hasNegInf && stops(-HUGE_VAL)) || (!ascending_ && (n.hasString || n.hasNaN));
        }
        if (ascending_) {
            // Ascending, a real x stops at an item that does not compare greater. Strings and NaN
            // always compare greater, so only the smallest real needs testing, given that the
            // tolerance is monotone.
            if (x.IsReal()) return n.hasReal && CompareReals(n.minReal, x.Real(), precision_) <= 0;
            // A string x is passed only by greater strings. Every real, NaN included, compares
            // less than it, so any real in the subtree stops it.
            return n.hasReal || n.hasNaN || (n.hasString && Str(n.minString) <= x.Str());
        }
        // Descending, x stops at an item that compares greater. For a real x that means any
        // string, any NaN, or a largest real above x beyond the tolerance.
        if (x.IsReal())
            return n.hasString || n.hasNaN ||
                   (n.hasReal && CompareReals(n.maxReal, x.Real(), precision_) > 0);
        // A string x compares greater than every real, so only a larger string can stop it.
        return n.hasString && Str(n.maxString) > x.Str();
    }

    // The same test as InsertionOrder's break condition, applied to one node's own item.
    bool StopsAt(int32_t t, const RValue& x) const {
        const int c = DS_Compare(items_[size_t(t)], x, precision_);
        return ascending_ ? c <= 0 : c > 0;
    }

    // Position of the rightmost item where item i stops, or -1.
    int64_t RightmostStop(int32_t i) const {
        // The descent prefers the right subtree so that the rightmost stop wins. base accumulates
        // the count of items left of the current subtree, and the returned value is a position in
        // the sequence, not a node index.
        const RValue& x = items_[size_t(i)];
        int32_t t = root_;
        int64_t base = 0;
        while (t >= 0) {
            const Node& n = nodes_[size_t(t)];
            const int64_t leftSize = n.left >= 0 ? nodes_[size_t(n.left)].size : 0;
            if (n.right >= 0 && StopsIn(n.right, x)) {
                base += leftSize + 1;
                t = n.right;
            } else if (StopsAt(t, x)) {
                return base + leftSize;
            } else {
                t = n.left;
            }
        }
        return -1;
    }

    // Splits t into the first k items and the rest.
    std::pair<int32_t, int32_t> Split(int32_t t, int64_t k) {
        // The first k items by sequence position go to the left tree and the rest to the right.
        // Both Split and Merge recurse, with expected depth logarithmic in the size because the
        // priorities are random.
        if (t < 0) return {-1, -1};
        Node& n = nodes_[size_t(t)];
        const int64_t leftSize = n.left >= 0 ? nodes_[size_t(n.left)].size : 0;
        // When k <= leftSize the cut falls inside the left subtree. Otherwise this node and its
        // left subtree both go to the first part.
        if (k <= leftSize) {
            auto [a, b] = Split(n.left, k);
            nodes_[size_t(t)].left = b;
            Pull(t);
            return {a, t};
        }
        auto [a, b] = Split(n.right, k - leftSize - 1);
        nodes_[size_t(t)].right = a;
        Pull(t);
        return {t, b};
    }

    int32_t Merge(int32_t a, int32_t b) {
        if (a < 0) return b;
        if (b < 0) return a;
        // A higher priority becomes the parent, which keeps the heap order. The sequence order
        // holds because every node of a stays left of every node of b.
        if (nodes_[size_t(a)].priority > nodes_[size_t(b)].priority) {
            nodes_[size_t(a)].right = Merge(nodes_[size_t(a)].right, b);
            Pull(a);
            return a;
        }
        nodes_[size_t(b)].left = Merge(a, nodes_[size_t(b)].left);
        Pull(b);
        return b;
    }

    void Insert(int32_t i, int64_t pos) {
        // Node i enters as a fresh leaf: its children are -1, its size is 1, and its summary was
        // set just before.
        auto [a, b] = Split(root_, pos);
        root_ = Merge(Merge(a, i), b);
    }

    const std::vector<RValue>& items_;
    bool ascending_;
    double precision_;
    std::vector<Node> nodes_;
    int32_t root_ = -1;
};

} // namespace

// The insertion sort itself, for the few items of one cluster.
static std::vector<uint32_t> InsertionOrder(const std::vector<RValue>& items, bool ascending,
                                            double precision) {
    // order[j] holds indices into items. Each new item shifts earlier entries right while it
    // passes them, which takes quadratic time. DS_SortValues uses this only for clusters of at
    // most 32 items.
    std::vector<uint32_t> order(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        size_t j = i;
        for (; j > 0; --j) {
            const int c = DS_Compare(items[order[j - 1]], items[i], precision);
            // Ascending, the scan stops at an earlier item that does not compare greater.
            // Descending, it stops at one that does compare greater, so equal items are passed,
            // which reverses their order.
            if ((c > 0) != ascending) break;
            order[j] = order[j - 1];
        }
        order[j] = uint32_t(i);
    }
    return order;
}

// The result matches InsertionOrder on the whole vector, since the treap and the cluster path
// compute the same thing.
void DS_SortValues(std::vector<RValue>& items, bool ascending, double precision) {
    const size_t n = items.size();
    if (n < 2) return;
    std::vector<uint32_t> order(n);
    // A NaN precision, or any infinite or NaN item, rules out the exact-sort shortcut. ExactLess
    // is not a strict weak order with NaN present, and an infinite tolerance or value breaks the
    // cluster argument, so the treap handles the whole vector.
    bool finite = !std::isnan(precision);
    for (const RValue& v : items)
        if (v.IsReal() && !std::isfinite(v.Real())) finite = false;
    if (!finite) {
        order = CInsertionTreap(items, ascending, precision).Order();
    } else {
        // Sorted exactly (equal items in their order), the items fall into clusters: runs
        // whose neighbours compare equal within the tolerance. Every item outside a cluster
        // compares alike against all of its members, so the insertion sort keeps the clusters
        // in this order and arranges each one as it would arrange that cluster's items alone;
        // a cluster of one repeated value keeps its order (descending: reverses it, which the
        // final reversal does).
        for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
        // Ties broken by the original index make this sort stable and its result fully determined.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const RValue& x = items[a];
            const RValue& y = items[b];
            if (ExactLess(x, y)) return true;
            if (ExactLess(y, x)) return false;
            return a < b;
        });
        for (size_t k = 0; k < n;) {
            size_t e = k + 1;
            bool distinct = false;
            // A run extends while each neighbour pair compares equal within the precision. For
            // example, with precision 0.1 the values 1.0, 1.05, 3 form the cluster {1.0, 1.05}
            // followed by the single item 3.
            for (; e < n && DS_Compare(items[order[e - 1]], items[order[e]], precision) == 0; ++e)
                if (!items[order[e - 1]].SameAs(items[order[e]])) distinct = true;
            // Only a cluster holding differing values needs rearranging. A run of identical values
            // is already in the order the insertion sort would give it.
            if (distinct) {
                std::vector<uint32_t> members(order.begin() + std::ptrdiff_t(k),
                                              order.begin() + std::ptrdiff_t(e));
                // Sorting the member indices restores their input order, which is the order the
                // insertion sort would meet them in.
                std::sort(members.begin(), members.end());
                std::vector<RValue> values;
                values.reserve(members.size());
                for (uint32_t m : members) values.push_back(items[m]);
                const std::vector<uint32_t> local =
                    values.size() <= 32 ? InsertionOrder(values, ascending, precision)
                                        : CInsertionTreap(values, ascending, precision).Order();
                for (size_t j = 0; j < local.size(); ++j) {
                    // Descending writes each cluster backwards, because the final reversal of the
                    // whole order turns it forwards again.
                    const size_t slot = ascending ? k + j : e - 1 - j;
                    order[slot] = members[local[j]];
                }
            }
            k = e;
        }
        if (!ascending) std::reverse(order.begin(), order.end());
    }
    std::vector<RValue> sorted;
    sorted.reserve(n);
    // Each item is moved exactly once, since order is a permutation of 0..n-1.
    for (uint32_t i : order) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// ---- map ----

namespace {

// NaN keys never enter the hash, because a NaN never compares equal to itself.
bool Hashable(const RValue& k) {
    return k.IsString() || !std::isnan(k.Real());
}

// Equal without tolerance, as the hash sees keys (0 and -0 alike; NaN never stored).
bool ExactSame(const RValue& a, const RValue& b) {
    if (a.IsReal() != b.IsReal()) return false;
    // The == test treats 0 and -0 as the same key, which is why KeyHash folds -0 into 0.
    return a.IsReal() ? a.Real() == b.Real() : a.Str() == b.Str();
}

// Spreads every input bit across the result, so the low bits chosen by the slot mask depend on the
// whole key.
uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

uint64_t KeyHash(const RValue& k) {
    if (k.IsString()) return Mix(std::hash<std::string_view>()(k.Str()));
    // -0 == 0 is true, so both zeros take the bits of +0 and hash alike, as ExactSame requires.
    const double d = k.Real() == 0 ? 0.0 : k.Real();
    return Mix(std::bit_cast<uint64_t>(d));
}

} // namespace

// Resets every member, hash slots and free node list included, to a default-constructed map.
void CDS_Map::Clear() {
    *this = CDS_Map();
}

int CDS_Map::Compare(const Item& item, const RValue& key, double precision) const {
    // When both sides are real, the Item's copied real is used without reading the node. Any
    // string on either side goes through DS_Compare on the stored key.
    if (!item.isString && key.IsReal()) return CompareReals(item.real, key.Real(), precision);
    return DS_Compare(nodes_[item.node].key, key, precision);
}

bool CDS_Map::Near(const Item& before, const Item& after) const {
    // A pair counts as near when the earlier item does not compare less than the later one under
    // counted_. This covers keys equal within the tolerance and pairs out of order, such as keys
    // read back unsorted.
    if (!before.isString && !after.isString)
        return CompareReals(before.real, after.real, counted_) >= 0;
    return Compare(before, nodes_[after.node].key, counted_) >= 0;
}

CDS_Map::Place CDS_Map::FirstNotLess(const RValue& key, double precision) const {
    // lastItems_[b] mirrors the last Item of blocks_[b], so the first search picks the block and
    // the second the slot. The result is {blocks_.size(), 0} when every key is less.
    auto b = std::partition_point(lastItems_.begin(), lastItems_.end(), [&](const Item& last) {
        return Compare(last, key, precision) < 0;
    });
    if (b == lastItems_.end()) return {blocks_.size(), 0};
    const std::vector<Item>& block = blocks_[size_t(b - lastItems_.begin())];
    auto e = std::partition_point(block.begin(), block.end(),
                                  [&](const Item& it) { return Compare(it, key, precision) < 0; });
    return {size_t(b - lastItems_.begin()), size_t(e - block.begin())};
}

// Same as FirstNotLess but passes keys that compare equal, so it lands after the last equal key.
// Add inserts there, which keeps equal keys in insertion order.
CDS_Map::Place CDS_Map::FirstGreater(const RValue& key, double precision) const {
    auto b = std::partition_point(lastItems_.begin(), lastItems_.end(), [&](const Item& last) {
        return Compare(last, key, precision) <= 0;
    });
    if (b == lastItems_.end()) return {blocks_.size(), 0};
    const std::vector<Item>& block = blocks_[size_t(b - lastItems_.begin())];
    auto e = std::partition_point(block.begin(), block.end(),
                                  [&](const Item& it) { return Compare(it, key, precision) <= 0; });
    return {size_t(b - lastItems_.begin()), size_t(e - block.begin())};
}

// Handles a place at the very end, where p.block == blocks_.size(), and a place at a block's
// start. Both fall back to the last item of the preceding block.
const CDS_Map::Item* CDS_Map::Before(Place p) const {
    if (p.block < blocks_.size() && p.index > 0) return &blocks_[p.block][p.index - 1];
    if (p.block == 0 || blocks_.empty()) return nullptr;
    return &blocks_[std::min(p.block, blocks_.size()) - 1].back();
}

const CDS_Map::Item* CDS_Map::At(Place p) const {
    if (p.block >= blocks_.size()) return nullptr;
    if (p.index < blocks_[p.block].size()) return &blocks_[p.block][p.index];
    return p.block + 1 < blocks_.size() ? &blocks_[p.block + 1].front() : nullptr;
}

// The neighbour count holds for one precision; another precision counts again.
void CDS_Map::Count(double precision) {
    // The bit comparison lets a NaN precision match itself and keeps 0 and -0 apart. Each new
    // precision costs one full pass over the items.
    if (isCounted_ && std::bit_cast<uint64_t>(precision) == std::bit_cast<uint64_t>(counted_))
        return;
    counted_ = precision;
    isCounted_ = true;
    nearPairs_ = 0;
    const Item* before = nullptr;
    for (const auto& block : blocks_)
        for (const Item& it : block) {
            if (before && Near(*before, it)) ++nearPairs_;
            before = &it;
        }
}

// Freed ids are reused last-freed first. Because emplace_back can reallocate nodes_, pointers
// returned by Find may become invalid after an Add.
uint32_t CDS_Map::NewNode(const RValue& key, const RValue& value) {
    uint32_t id;
    if (!freeNodes_.empty()) {
        id = freeNodes_.back();
        freeNodes_.pop_back();
    } else {
        id = uint32_t(nodes_.size());
        nodes_.emplace_back();
    }
    nodes_[id].key = key;
    nodes_[id].value = value;
    nodes_[id].prevSame = nodes_[id].nextSame = kNone;
    return id;
}

size_t CDS_Map::HashSlot(const RValue& key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    // slots_.size() must be a power of two with at least one empty slot, or the probe never ends.
    // HashAdd keeps the load at or below half. Callers check that slots_ is non-empty first.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // An empty slot means the key is absent and marks where it would go. A match returns the
        // slot that holds the key's first node.
        if (slot.node == kNone) return i;
        if (slot.hash == hash && ExactSame(nodes_[slot.node].key, key)) return i;
    }
}

size_t CDS_Map::HashSlot(const RValue& key) const {
    return HashSlot(key, uint32_t(KeyHash(key)));
}

void CDS_Map::HashAdd(uint32_t node) {
    if (!Hashable(nodes_[node].key)) return;
    // The table grows before the load would pass half. With 16 slots, keys_ = 7 stays at 16, while
    // keys_ = 8 gives 18 > 16 and doubles to 32. The check also runs for a duplicate key that
    // needs no new slot.
    if ((keys_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(16, old.size() * 2), Slot{});
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.node == kNone) continue;
            // Stored keys are all distinct, so rehashing needs only the stored hashes and no key
            // comparisons.
            size_t i = slot.hash & mask;
            while (slots_[i].node != kNone) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }
    const uint32_t hash = uint32_t(KeyHash(nodes_[node].key));
    const size_t i = HashSlot(nodes_[node].key, hash);
    const uint32_t first = slots_[i].node;
    // A new exact key takes the slot and adds to keys_. A duplicate joins that key's chain
    // instead.
    if (first == kNone) {
        slots_[i] = Slot{node, hash};
        ++keys_;
        return;
    }
    // Joins the others with its key; the first stays the hash's.
    nodes_[node].prevSame = first;
    nodes_[node].nextSame = nodes_[first].nextSame;
    if (nodes_[first].nextSame != kNone) nodes_[nodes_[first].nextSame].prevSame = node;
    nodes_[first].nextSame = node;
}

void CDS_Map::HashRemove(uint32_t node) {
    Node& n = nodes_[node];
    if (!Hashable(n.key)) return;
    // A node that is not the chain head unlinks without touching the table.
    if (n.prevSame != kNone) {
        nodes_[n.prevSame].nextSame = n.nextSame;
        if (n.nextSame != kNone) nodes_[n.nextSame].prevSame = n.prevSame;
        return;
    }
    size_t i = HashSlot(n.key);
    // When the head leaves, its successor takes over the slot. The slot's stored hash stays valid
    // because the key is the same.
    if (n.nextSame != kNone) {
        slots_[i].node = n.nextSame;
        nodes_[n.nextSame].prevSame = kNone;
        return;
    }
    // Linear probing: later keys of the run move back into the gap.
    const size_t mask = slots_.size() - 1;
    // Backward-shift deletion: emptying the slot could cut the probe run of later keys, so entries
    // after it are moved back.
    slots_[i] = Slot{};
    --keys_;
    for (size_t j = (i + 1) & mask; slots_[j].node != kNone; j = (j + 1) & mask) {
        const size_t home = slots_[j].hash & mask;
        // An entry moves into the gap when its home is not cyclically between the gap and its
        // slot. With mask 15, gap 3 and entry at 5: home 2 gives 3 >= 2, so it moves; home 4 gives
        // 1 >= 2 false, so it stays.
        if (((j - home) & mask) >= ((j - i) & mask)) {
            slots_[i] = slots_[j];
            slots_[j] = Slot{};
            i = j;
        }
    }
}

void CDS_Map::Add(const RValue& key, const RValue& value, double precision) {
    // Count must run first, so nearPairs_ matches this precision before the local adjustments
    // below.
    Count(precision);
    const uint32_t id = NewNode(key, value);
    // Each Item caches the real part, the node id and a string flag. A string key stores 0.0,
    // which Compare never reads.
    const Item item{key.IsReal() ? key.Real() : 0.0, id, key.IsString() ? 1u : 0u};
    Place p = FirstGreater(key, precision);
    const Item* before = Before(p);
    const Item* after = At(p);
    // Inserting between two neighbours replaces their pair with two new pairs. Keeping nearPairs_
    // exact this way avoids a recount.
    if (before && after && Near(*before, *after)) --nearPairs_;
    if (before && Near(*before, item)) ++nearPairs_;
    if (after && Near(item, *after)) ++nearPairs_;
    // Past every block, the item goes at the end of the last block, or into a new block when that
    // one already holds kBlock items.
    if (p.block == blocks_.size()) {
        if (blocks_.empty() || blocks_.back().size() >= kBlock) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock + 1);
            lastItems_.emplace_back();
        }
        p = {blocks_.size() - 1, blocks_.back().size()};
    }
    std::vector<Item>& block = blocks_[p.block];
    block.insert(block.begin() + std::ptrdiff_t(p.index), item);
    // Only an insert at the block's end changes its last item.
    if (p.index + 1 == block.size()) lastItems_[p.block] = item;
    ++count_;
    // A block that reaches kBlock + 1 items splits at kBlock / 2. The upper part becomes a new
    // block right after it, and both lastItems_ entries are refreshed.
    if (block.size() > kBlock) {
        std::vector<Item> upper;
        upper.reserve(kBlock + 1);
        upper.assign(block.begin() + kBlock / 2, block.end());
        block.resize(kBlock / 2);
        lastItems_.insert(lastItems_.begin() + std::ptrdiff_t(p.block) + 1, upper.back());
        lastItems_[p.block] = block.back();
        blocks_.insert(blocks_.begin() + std::ptrdiff_t(p.block) + 1, std::move(upper));
    }
    HashAdd(id);
}

RValue* CDS_Map::Find(const RValue& key, double precision) {
    Count(precision);
    // The hash answers only while no pair is near or inverted. A key stored exactly is then found
    // directly, and a miss still falls through to the ordered search, which may match within the
    // tolerance.
    if (nearPairs_ == 0 && !slots_.empty()) {
        const uint32_t id = slots_[HashSlot(key)].node;
        if (id != kNone) return &nodes_[id].value;
    }
    const Place p = FirstNotLess(key, precision);
    if (p.block == blocks_.size()) return nullptr;
    const Item& it = blocks_[p.block][p.index];
    // Among keys equal within the tolerance, the first in order is returned.
    return Compare(it, key, precision) == 0 ? &nodes_[it.node].value : nullptr;
}

bool CDS_Map::Delete(const RValue& key, double precision) {
    Count(precision);
    // Removes only the first key in order that matches within the precision, so one call removes
    // one entry.
    const Place p = FirstNotLess(key, precision);
    if (p.block == blocks_.size()) return false;
    std::vector<Item>& block = blocks_[p.block];
    const Item item = block[p.index];
    if (Compare(item, key, precision) != 0) return false;
    const Item* before = Before(p);
    const Item* after = At({p.block, p.index + 1});
    // Unlinking the item removes its two pairs and adds the pair of its former neighbours.
    if (before && Near(*before, item)) --nearPairs_;
    if (after && Near(item, *after)) --nearPairs_;
    if (before && after && Near(*before, *after)) ++nearPairs_;
    // Must run before the node is reset, because HashRemove hashes the key still stored there.
    HashRemove(item.node);
    nodes_[item.node] = Node();
    freeNodes_.push_back(item.node);
    // Removing the last item resets the whole map, dropping stale hash slots and freed nodes, but
    // keeps counted_.
    if (--count_ == 0) {
        const double counted = counted_;
        Clear();
        counted_ = counted;
        return true;
    }
    block.erase(block.begin() + std::ptrdiff_t(p.index));
    // An empty block is dropped with its lastItems_ entry, so every remaining block is non-empty,
    // which First, Last and Before rely on.
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(p.block));
        lastItems_.erase(lastItems_.begin() + std::ptrdiff_t(p.block));
        return true;
    }
    if (p.index == block.size()) lastItems_[p.block] = block.back();
    // Blocks emptied by deletions join their successor, so the block count follows the size.
    const size_t next = p.block + 1;
    // Merging only when the two blocks fit in half a block leaves room for later inserts before
    // the next split.
    if (next < blocks_.size() && block.size() + blocks_[next].size() <= kBlock / 2) {
        block.insert(block.end(), blocks_[next].begin(), blocks_[next].end());
        lastItems_[p.block] = lastItems_[next];
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(next));
        lastItems_.erase(lastItems_.begin() + std::ptrdiff_t(next));
    }
    return true;
}

const RValue* CDS_Map::Previous(const RValue& key, double precision) const {
    // The item before the first key not less than key is the greatest key that compares less.
    // Previous and Next use the given precision without calling Count.
    const Item* it = Before(FirstNotLess(key, precision));
    return it ? &nodes_[it->node].key : nullptr;
}

const RValue* CDS_Map::Next(const RValue& key, double precision) const {
    // First key that compares greater than key within the precision, or null.
    const Place p = FirstGreater(key, precision);
    if (p.block == blocks_.size()) return nullptr;
    return &nodes_[blocks_[p.block][p.index].node].key;
}

// Blocks are never kept empty, so front() and back() are valid whenever blocks_ is non-empty.
const RValue* CDS_Map::First() const {
    return blocks_.empty() ? nullptr : &nodes_[blocks_.front().front().node].key;
}

const RValue* CDS_Map::Last() const {
    return blocks_.empty() ? nullptr : &nodes_[blocks_.back().back().node].key;
}

// Entries come out in stored order, which is sorted unless they came from an unsorted Read.
std::vector<CDS_Map::Entry> CDS_Map::Entries() const {
    std::vector<Entry> out;
    out.reserve(count_);
    for (const auto& block : blocks_)
        for (const Item& it : block) out.push_back({nodes_[it.node].key, nodes_[it.node].value});
    return out;
}

void CDS_Map::Adopt(std::vector<Entry>&& entries) {
    Clear();
    // Clearing isCounted_ makes the next Add, Find or Delete count pairs before trusting the hash.
    isCounted_ = false;
    nodes_.reserve(entries.size());
    // Blocks start half full, at kBlock / 2 items, so the first inserts into them do not split
    // them. Empty input leaves no blocks.
    for (size_t i = 0; i < entries.size(); i += kBlock / 2) {
        const size_t end = std::min(entries.size(), i + kBlock / 2);
        std::vector<Item> block;
        block.reserve(kBlock + 1);
        for (size_t j = i; j < end; ++j) {
            const RValue& key = entries[j].key;
            const uint32_t id = NewNode(key, entries[j].value);
            block.push_back({key.IsReal() ? key.Real() : 0.0, id, key.IsString() ? 1u : 0u});
            HashAdd(id);
        }
        lastItems_.push_back(block.back());
        blocks_.push_back(std::move(block));
    }
    count_ = entries.size();
}

void CDS_Map::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    // All keys are written in stored order, then all values in the same order, and Read pairs them
    // by position.
    s.WriteInteger(Size());
    for (const auto& block : blocks_)
        for (const Item& it : block) WriteValue(s, nodes_[it.node].key);
    for (const auto& block : blocks_)
        for (const Item& it : block) WriteValue(s, nodes_[it.node].value);
}

bool CDS_Map::Read(std::string_view text) {
    return ParseText(text, kVersion, [&](CStream& s) {
        // Each entry holds a key and a value, hence twice the minimum bytes per item.
        const int32_t n = ReadCount(s, 2 * kMinValueBytes);
        // Keys are taken in the order written, sorted or not (a map written under another
        // precision, or holding NaN, is not sorted under this one); searches stay safe on
        // any order, and the hash stays unused until the order is counted sound.
        std::vector<RValue> keys = ReadValues(s, n);
        // The vector is sized up front, so each value is read straight into its slot after its
        // key.
        std::vector<Entry> entries(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            entries[size_t(i)].key = std::move(keys[size_t(i)]);
            entries[size_t(i)].value = ReadValue(s);
        }
        Adopt(std::move(entries));
        return true;
    });
}

// ---- priority queue ----

bool CDS_Priority::KeyLess::operator()(const Key& a, const Key& b) const {
    // Breaking ties by index makes every Key unique, so the set holds entries with equal
    // priorities side by side, each group ordered by index.
    if (ExactLess(a.key, b.key)) return true;
    if (ExactLess(b.key, a.key)) return false;
    return a.index < b.index;
}

// Only strings and finite reals are indexed, because infinities and NaN make ExactLess or the
// tolerance argument fail.
bool CDS_Priority::Indexed(const RValue& p) {
    return p.IsString() || std::isfinite(p.Real());
}

// unindexed_ counts priorities left out of index_. Values left out of values_index_ are not
// counted, since FindValue only searches the index for finite values, which never match an
// infinite or NaN one.
void CDS_Priority::IndexAdd(int32_t i) {
    const RValue& p = priorities_[size_t(i)];
    if (Indexed(p))
        index_.insert(Key{p, i});
    else
        ++unindexed_;
    // Both indexes key on the entry's position, so any change of position must remove the old keys
    // first.
    const RValue& v = values_[size_t(i)];
    if (Indexed(v)) values_index_.insert(Key{v, i});
}

void CDS_Priority::IndexRemove(int32_t i) {
    const RValue& p = priorities_[size_t(i)];
    if (Indexed(p))
        index_.erase(Key{p, i});
    else
        --unindexed_;
    const RValue& v = values_[size_t(i)];
    if (Indexed(v)) values_index_.erase(Key{v, i});
}

// Rebuild must follow any wholesale replacement of values_ and priorities_, as Read does.
void CDS_Priority::Rebuild() {
    index_.clear();
    values_index_.clear();
    unindexed_ = 0;
    for (size_t i = 0; i < priorities_.size(); ++i) IndexAdd(int32_t(i));
}

// Empties both parallel vectors, with their capacity, and both indexes.
void CDS_Priority::Clear() {
    values_.clear();
    values_.shrink_to_fit();
    priorities_.clear();
    priorities_.shrink_to_fit();
    index_.clear();
    values_index_.clear();
    unindexed_ = 0;
}

// The new entry takes the last position, Size() - 1.
void CDS_Priority::Add(const RValue& value, const RValue& priority) {
    values_.push_back(value);
    priorities_.push_back(priority);
    IndexAdd(int32_t(values_.size() - 1));
}

// The values equal to a finite one within a finite tolerance form one stretch of the value
// order; each group of identical values in it offers its earliest entry.
int32_t CDS_Priority::FindValue(const RValue& value, double precision) const {
    // A non-indexed value or a non-finite precision falls back to a linear scan, returning the
    // earliest matching entry or -1.
    if (!Indexed(value) || !std::isfinite(precision)) {
        for (size_t i = 0; i < values_.size(); ++i)
            if (DS_Compare(values_[i], value, precision) == 0) return int32_t(i);
        return -1;
    }
    // Keys with the extreme indices bracket a whole group of one exact value in the set.
    constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
    int32_t best = -1;
    auto offer = [&](int32_t i) {
        if (best < 0 || i < best) best = i;
    };
    // Both walks start at the first entry with a key not below value.
    const auto start = values_index_.lower_bound(Key{value, kLow});
    // Each step jumps past the whole group of one exact value. The first entry of each group is
    // its lowest index.
    for (auto it = start; it != values_index_.end();
         it = values_index_.upper_bound(Key{it->key, kHigh})) {
        // Matches form one contiguous stretch, so the first non-matching group ends the walk.
        if (DS_Compare(it->key, value, precision) != 0) break;
        offer(it->index);
    }
    for (auto it = start; it != values_index_.begin();) {
        // Stepping back lands on the last entry of the previous group, and lower_bound then moves
        // to its first. Reassigning it before the loop test keeps the walk moving toward begin().
        --it;
        if (DS_Compare(it->key, value, precision) != 0) break;
        it = values_index_.lower_bound(Key{it->key, kLow});
        offer(it->index);
    }
    return best;
}

// The entry keeps its position. Only its priority key in index_ is replaced.
void CDS_Priority::ChangePriority(int32_t i, const RValue& priority) {
    IndexRemove(i);
    priorities_[size_t(i)] = priority;
    IndexAdd(i);
}

// Removal swaps the last entry into position i, so entry order is not kept. The moved entry's
// index keys are redone under its new position. i must lie in 0..Size()-1.
void CDS_Priority::Remove(int32_t i) {
    const int32_t last = Size() - 1;
    IndexRemove(i);
    if (i != last) {
        IndexRemove(last);
        values_[size_t(i)] = std::move(values_[size_t(last)]);
        priorities_[size_t(i)] = std::move(priorities_[size_t(last)]);
    }
    values_.pop_back();
    priorities_.pop_back();
    if (i != last) IndexAdd(i);
}

int32_t CDS_Priority::ScanMin(double precision) const {
    // Requires a non-empty queue. best changes only on a strictly smaller priority, so the
    // earliest of equal priorities wins.
    int32_t best = 0;
    for (int32_t i = 1; i < Size(); ++i)
        if (DS_Compare(priorities_[size_t(i)], priorities_[size_t(best)], precision) < 0) best = i;
    return best;
}

int32_t CDS_Priority::ScanMax(double precision) const {
    int32_t best = 0;
    for (int32_t i = 1; i < Size(); ++i)
        if (DS_Compare(priorities_[size_t(i)], priorities_[size_t(best)], precision) > 0) best = i;
    return best;
}

// The walk keeps the earliest of the extreme priorities, and only a distinct priority within
// the tolerance of the extreme one can make it keep another; the index sees whether one
// exists.
int32_t CDS_Priority::MinIndex(double precision) const {
    // Returns -1 when the queue is empty.
    if (values_.empty()) return -1;
    // A priority outside the index, or a NaN precision, leaves only the scan.
    if (unindexed_ > 0 || std::isnan(precision)) return ScanMin(precision);
    const Key& low = *index_.begin();
    // next is the first key of the next distinct priority after the lowest group.
    auto next = index_.upper_bound(Key{low.key, std::numeric_limits<int32_t>::max()});
    // If the next distinct priority is within tolerance of the lowest, the scan could settle
    // elsewhere, so it decides.
    if (next != index_.end() && DS_Compare(next->key, low.key, precision) == 0)
        return ScanMin(precision);
    // Otherwise the scan would end on the earliest entry with the lowest priority, which is the
    // first Key of that group.
    return low.index;
}

int32_t CDS_Priority::MaxIndex(double precision) const {
    if (values_.empty()) return -1;
    if (unindexed_ > 0 || std::isnan(precision)) return ScanMax(precision);
    // high is the greatest priority. lower_bound then finds the earliest entry holding it.
    const RValue& high = std::prev(index_.end())->key;
    auto first = index_.lower_bound(Key{high, std::numeric_limits<int32_t>::min()});
    // The distinct priority just below the top group, if within tolerance, leaves the choice to
    // the scan.
    if (first != index_.begin() && DS_Compare(std::prev(first)->key, first->key, precision) == 0)
        return ScanMax(precision);
    return first->index;
}

// All priorities are written, then all values, both in entry order.
void CDS_Priority::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(Size());
    for (const RValue& p : priorities_) WriteValue(s, p);
    for (const RValue& v : values_) WriteValue(s, v);
}

bool CDS_Priority::Read(std::string_view text) {
    return ParseText(text, kVersion, [&](CStream& s) {
        // Both vectors are read fully before either member changes, so a failed read leaves the
        // queue untouched.
        const int32_t n = ReadCount(s, 2 * kMinValueBytes);
        std::vector<RValue> priorities = ReadValues(s, n);
        std::vector<RValue> values = ReadValues(s, n);
        priorities_ = std::move(priorities);
        values_ = std::move(values);
        // The indexes are rebuilt from scratch, since they hold positions and keys of the old
        // contents.
        Rebuild();
        return true;
    });
}

// ---- grid ----

RValue RGridCell::Value() const {
    // A string cell with no text reads as the empty string. Read leaves text unset for empty
    // strings, so this is how they come back.
    if (!isString) return RValue(real);
    return text.IsString() ? text : RValue("");
}

void RGridCell::Assign(const RValue& v) {
    isString = v.IsString();
    // The real part is copied whatever the kind, and text is reset for a real.
    real = v.Real();
    text = v.IsString() ? v : RValue();
}

void RGridCell::Combine(DSCombine op, const RValue& v) {
    switch (op) {
    case DSCombine::kAdd:
        // Adding two reals sums them, and adding two strings appends. A mix of kinds falls through
        // to the set path below.
        if (!isString && v.IsReal()) {
            real += v.Real();
            return;
        }
        if (isString && v.IsString()) {
            // A string cell with no text takes v whole instead of appending to nothing.
            if (text.IsString())
                text.AppendString(v.Str());
            else
                text = v;
            return;
        }
        break; // mixed kinds set the cell
    case DSCombine::kMultiply:
        // Multiplying changes only a real cell by a real, and any other pairing leaves the cell as
        // it was.
        if (!isString && v.IsReal()) real *= v.Real();
        return;
    case DSCombine::kSet:
        break;
    }
    // Setting a string leaves real untouched, and setting a real leaves text untouched.
    if (v.IsString()) {
        isString = true;
        text = v;
    } else {
        isString = false;
        real = v.Real();
    }
}

bool CDS_Grid::Resize(int32_t w, int32_t h) {
    // Negative sizes clamp to 0. A size over kMaxCells returns false before anything changes.
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (int64_t(w) * int64_t(h) > kMaxCells) return false;
    std::vector<RGridCell> cells(size_t(w) * size_t(h));
    const int32_t keepW = std::min(w, width_);
    const int32_t keepH = std::min(h, height_);
    // Cells are stored column by column at x·h + y. The overlap of the old and new sizes is moved
    // over. For example, 3×2 to 2×4 keeps x < 2 and y < 2, and (1,1) lands at 1·4 + 1 = 5.
    for (int32_t x = 0; x < keepW; ++x)
        for (int32_t y = 0; y < keepH; ++y)
            cells[size_t(x) * size_t(h) + size_t(y)] = std::move(Cell(x, y));
    cells_ = std::move(cells);
    width_ = w;
    height_ = h;
    return true;
}

void CDS_Grid::Fill(const RValue& v) {
    for (RGridCell& c : cells_) c.Assign(v);
}

void CDS_Grid::Shuffle() {
    // The shuffle performs 8·w·h random swaps. A grid with no cells gets zero rounds, so
    // RandomBelow(0) is never reached.
    const uint64_t rounds = uint64_t(8) * uint64_t(width_) * uint64_t(height_);
    for (uint64_t k = 0; k < rounds; ++k) {
        const uint32_t x1 = RandomBelow(uint32_t(width_));
        const uint32_t x2 = RandomBelow(uint32_t(width_));
        const uint32_t y1 = RandomBelow(uint32_t(height_));
        const uint32_t y2 = RandomBelow(uint32_t(height_));
        std::swap(Cell(int32_t(x1), int32_t(y1)), Cell(int32_t(x2), int32_t(y2)));
    }
}

void CDS_Grid::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(width_);
    s.WriteInteger(height_);
    for (const RGridCell& c : cells_) {
        // Every cell writes a kind, a real and a string, stale text included, so a cell always
        // takes at least kMinValueBytes.
        s.WriteInteger(c.isString ? RValue::kString : RValue::kReal);
        s.WriteReal(c.real);
        s.WriteString(c.text.Str());
    }
}

bool CDS_Grid::Read(std::string_view text) {
    return ParseText(text, kVersion, [&](CStream& s) {
        const int32_t w = s.ReadInteger();
        const int32_t h = s.ReadInteger();
        // Sizes and the cell limit are checked before CheckCount and the allocation.
        if (w < 0 || h < 0) return false;
        const int64_t n = int64_t(w) * int64_t(h);
        if (n > kMaxCells) return false;
        s.CheckCount(n, kMinValueBytes);
        std::vector<RGridCell> cells(static_cast<size_t>(n));
        for (RGridCell& c : cells) {
            // Any kind other than a string reads as a real cell.
            c.isString = s.ReadInteger() == RValue::kString;
            c.real = s.ReadReal();
            std::string str = s.ReadString();
            // An empty string leaves text unset, and Value still reports such a cell as "".
            if (!str.empty()) c.text = RValue(str);
        }
        cells_ = std::move(cells);
        width_ = w;
        height_ = h;
        return true;
    });
}

} // namespace quarrow
