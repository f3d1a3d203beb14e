/*
 * Implements the language's values and variable lists. A string RValue points to one malloc'd
 * block that holds a reference count, a length, a capacity and NUL-terminated bytes; copies share
 * that block, and AppendString grows it in place only when the value is its only holder.
 * CVariableList keeps variables in the order they were appended. It finds them by scanning
 * backward while the list is short, and switches to an open-addressed index of slot+1 entries once
 * the list holds more than kScanLimit. Append, RebuildIndex and FindSlow must agree on that
 * layout. Lists and values are written as versioned records and read back in the same order.
 */
#include "script/Variable_Class.h"

#include "data/Support_Stream.h"
#include "script/Script_State.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace quarrow {

namespace {

// Lists up to this length are scanned; longer ones keep a hash index.
constexpr size_t kScanLimit = 8;

// Multiplies the id as an unsigned 32-bit value and masks the product. `mask` is the table size
// minus 1, and the size is a power of two, so the result is always a valid start slot.
size_t HashSlot(int32_t id, size_t mask) {
    return (uint32_t(id) * 2654435761u) & mask;
}

} // namespace

// The setting is stored in the current state, so each state keeps its own.
void SetTreatUninitializedAsZero(bool on) {
    ScriptState().uninitializedAsZero = on;
}
bool TreatUninitializedAsZero() {
    // Lists live on without a state too (a saved game read back); they then keep to the rule.
    return HasScriptState() && ScriptState().uninitializedAsZero;
}

// ---- RValue ----

RValue::Rep* RValue::NewRep(size_t capacity) {
    // Allocates the header, `capacity` bytes and one more for the terminating NUL, so
    // data[capacity] is always writable. For example, capacity 16 asks for offsetof(Rep, data) +
    // 17 bytes.
    void* p = std::malloc(offsetof(Rep, data) + capacity + 1);
    if (!p) throw std::bad_alloc();
    Rep* r = static_cast<Rep*>(p);
    // A new block starts with its creator as its single reference.
    r->refs = 1;
    r->size = 0;
    r->capacity = uint32_t(capacity);
    return r;
}

void RValue::FreeRep(Rep* r) {
    std::free(r);
}

void RValue::SetString(std::string_view s) {
    // The new block is filled before the old one is released, so setting a value from its own
    // Str() still copies valid bytes.
    Rep* r = NewRep(s.size());
    if (!s.empty()) std::memcpy(r->data, s.data(), s.size());
    r->size = uint32_t(s.size());
    r->data[s.size()] = 0;
    Release();
    str_ = r;
    real_ = 0;
}

void RValue::AppendString(std::string_view s) {
    if (!str_) {
        SetString(s);
        return;
    }
    size_t need = size_t(str_->size) + s.size();
    // The string grows in place only when no other RValue shares the block, because the other
    // holders see strings as immutable, and only when the new bytes fit in the spare capacity.
    if (str_->refs == 1 && need <= str_->capacity) {
        std::memcpy(str_->data + str_->size, s.data(), s.size());
        str_->size = uint32_t(need);
        str_->data[need] = 0;
        return;
    }
    // Room to grow, so building a string piece by piece stays linear.
    size_t cap = need < 16 ? 16 : need + need / 2;
    // Growth is one and a half times the needed length, with a floor of 16: a need of 10 gives 16
    // and a need of 40 gives 60. Past kMaxStringLength the block is exactly `need`.
    if (cap > kMaxStringLength) cap = need;
    Rep* r = NewRep(cap);
    // Copies from the old block before Release, which may free it.
    std::memcpy(r->data, str_->data, str_->size);
    if (!s.empty()) std::memcpy(r->data + str_->size, s.data(), s.size());
    r->size = uint32_t(need);
    r->data[need] = 0;
    Release();
    str_ = r;
}

// There is no conversion between kinds: the real 0 and the empty string are not the same.
bool RValue::SameAs(const RValue& o) const {
    if (IsString() != o.IsString()) return false;
    if (IsString()) return Str() == o.Str();
    return real_ == o.real_;
}

// Both parts are written whatever the kind; ReadValue picks one of them by the kind.
void WriteValue(CStream& s, const RValue& v) {
    s.WriteInteger(v.GetKind());
    s.WriteReal(v.Real());
    s.WriteString(v.Str());
}

RValue ReadValue(CStream& s) {
    int32_t kind = s.ReadInteger();
    double real = s.ReadReal();
    std::string str = s.ReadString();
    // Any kind other than kString reads back as the real, and the string part is discarded.
    if (kind == RValue::kString) return RValue(str);
    return RValue(real);
}

// ---- CVariableList ----

void CVariableList::Clear() {
    items_.clear();
    items_.shrink_to_fit();
    index_.clear();
    index_.shrink_to_fit();
}

void CVariableList::Assign(const CVariableList& source) {
    // Without this check, Clear would empty the source before it is copied.
    if (this == &source) return;
    Clear();
    items_ = source.items_;
    index_ = source.index_;
}

int CVariableList::FindSlow(int32_t id) const {
    // Without an index the scan runs from the end, so when an id repeats, the latest entry is
    // found.
    if (index_.empty()) {
        for (size_t i = items_.size(); i-- > 0;)
            if (items_[i].id == id) return int(i);
        return -1;
    }
    // Probes linearly from the hash slot, and a 0 cell ends the search. Append keeps the table at
    // least twice the item count, so an empty cell always exists and the loop ends.
    size_t mask = index_.size() - 1;
    for (size_t h = HashSlot(id, mask);; h = (h + 1) & mask) {
        int32_t e = index_[h];
        if (e == 0) return -1;
        if (items_[size_t(e - 1)].id == id) return e - 1;
    }
}

void CVariableList::RebuildIndex() {
    // At kScanLimit entries or fewer, the index is dropped and lookups scan the list.
    if (items_.size() <= kScanLimit) {
        index_.clear();
        return;
    }
    // The size is the smallest power of two, at least 16, that is at least twice the count: 9
    // items give 32 and 20 items give 64.
    size_t size = 16;
    while (size < items_.size() * 2) size *= 2;
    index_.assign(size, 0);
    size_t mask = size - 1;
    for (size_t i = 0; i < items_.size(); ++i) {
        size_t h = HashSlot(items_[i].id, mask);
        // Probing stops on an empty cell or on a cell that already holds this id, which is then
        // overwritten.
        while (index_[h] != 0 && items_[size_t(index_[h] - 1)].id != items_[i].id)
            h = (h + 1) & mask;
        index_[h] = int32_t(i + 1); // a later entry with the same id wins, as in a backward scan
    }
}

int CVariableList::Append(int32_t id) {
    items_.emplace_back();
    items_.back().id = id;
    int slot = int(items_.size() - 1);
    // Indexing starts with the ninth entry. The first time this happens, index_ is empty, so the
    // whole index is built.
    if (items_.size() > kScanLimit) {
        // Rebuilding whenever the table would fall below twice the count keeps it at most half
        // full.
        if (index_.size() < items_.size() * 2) {
            RebuildIndex();
        } else {
            size_t mask = index_.size() - 1;
            size_t h = HashSlot(id, mask);
            while (index_[h] != 0) h = (h + 1) & mask;
            index_[h] = slot + 1;
        }
    }
    return slot;
}

void CVariableList::Declare(int32_t id) {
    if (Find(id) < 0) Append(id);
}

// A miss appends a default entry whose value is the real 0.
int CVariableList::FindOrAdd(int32_t id, int hint) {
    int slot = Find(id, hint);
    return slot >= 0 ? slot : Append(id);
}

const RValue* CVariableList::Element(const RVariable& v, int32_t index) {
    // Index 0 is the scalar value itself. Index i is row i / 32000, column i % 32000, so 64005 is
    // row 2, column 5.
    if (index == 0) return &v.value;
    if (index < 0) return nullptr;
    size_t row = size_t(index / kRowLength), col = size_t(index % kRowLength);
    // Elements never written read as absent (null), not as 0.
    if (row >= v.rows.size() || col >= v.rows[row].size()) return nullptr;
    return &v.rows[row][col];
}

RValue& CVariableList::ElementForWrite(RVariable& v, int32_t index) {
    // Writing grows the rows and columns to reach the element and fills the gaps with the real 0.
    // Index 32000 creates an empty row 0 and a row 1 holding one element.
    if (index <= 0) return v.value; // the interpreter never passes a negative index
    size_t row = size_t(index / kRowLength), col = size_t(index % kRowLength);
    if (v.rows.size() < row + 1) v.rows.resize(row + 1);
    std::vector<RValue>& r = v.rows[row];
    if (r.size() < col + 1) r.resize(col + 1);
    return r[col];
}

void CVariableList::SetValue(int32_t id, int32_t index, const RValue& value) {
    RVariable& v = items_[size_t(FindOrAdd(id))];
    ElementForWrite(v, index) = value;
}

bool CVariableList::GetValue(int32_t id, int32_t index, RValue& out) const {
    int slot = Find(id);
    if (slot >= 0) {
        if (const RValue* e = Element(items_[size_t(slot)], index)) {
            out = *e;
            return true;
        }
    }
    // A missing variable or element falls back to the real 0 only when a state exists and its
    // setting is on.
    if (TreatUninitializedAsZero()) {
        out.SetReal(0);
        return true;
    }
    return false;
}

// The layout is: version, count, then for each variable its id, its scalar record, its row count,
// and each row's length and records. ReadFromStream reads the same order.
void CVariableList::WriteToStream(CStream& s) const {
    s.WriteInteger(kStreamVersion);
    s.WriteInteger(int32_t(items_.size()));
    for (const RVariable& v : items_) {
        s.WriteInteger(v.id);
        WriteValue(s, v.value);
        s.WriteInteger(int32_t(v.rows.size()));
        for (const std::vector<RValue>& row : v.rows) {
            s.WriteInteger(int32_t(row.size()));
            for (const RValue& e : row) WriteValue(s, e);
        }
    }
}

bool CVariableList::ReadFromStream(CStream& s) {
    Clear();
    // A mismatched version leaves the list already cleared.
    if (s.ReadInteger() != kStreamVersion) return false;
    // Smallest sizes: a variable is an id, a value record (16 bytes) and a row count; a row
    // is its length; a value record is a kind, a real and a string length.
    constexpr size_t kMinValue = 16, kMinVariable = 4 + kMinValue + 4;
    int32_t count = s.ReadInteger();
    // Each count is checked against the smallest size of its items before any vector is sized from
    // it.
    s.CheckCount(count, kMinVariable);
    for (int32_t i = 0; i < count; ++i) {
        RVariable v;
        v.id = s.ReadInteger();
        v.value = ReadValue(s);
        int32_t nrows = s.ReadInteger();
        s.CheckCount(nrows, 4);
        // A negative count skips the resize, and the loops below run zero times.
        if (nrows > 0) v.rows.resize(size_t(nrows));
        for (int32_t r = 0; r < nrows; ++r) {
            int32_t len = s.ReadInteger();
            s.CheckCount(len, kMinValue);
            if (len > 0) v.rows[size_t(r)].reserve(size_t(len));
            for (int32_t c = 0; c < len; ++c) v.rows[size_t(r)].push_back(ReadValue(s));
        }
        // Each id keeps one entry: a repeated id replaces the earlier one's contents.
        int slot = Find(v.id);
        if (slot >= 0) {
            items_[size_t(slot)] = std::move(v);
        } else {
            int id = v.id;
            // Append pushes a default entry and indexes it; the move then fills that slot.
            items_[size_t(Append(id))] = std::move(v);
        }
    }
    return true;
}

} // namespace quarrow
