// RValue, the value of the scripting language, and CVariableList, the named variables of an
// instance or scope with their one- and two-dimensional arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CStream;

// A real or an immutable, shared byte string. Sixteen bytes: the real and a pointer to the
// string's storage, null for a real. A string value's real part reads 0 and a real's string
// part reads empty, so code that reads "the part it needs" never sees stale data.
class RValue {
  public:
    enum Kind : int32_t { kReal = 0, kString = 1 };

    // Longest string the language builds; longer results are an error rather than an
    // allocation without bound.
    static constexpr size_t kMaxStringLength = size_t{1} << 28;

    RValue() = default;
    RValue(double v) : real_(v) {} // NOLINT: reals convert implicitly, as in the language
    explicit RValue(std::string_view s) { SetString(s); }
    explicit RValue(const char* s) : RValue(std::string_view(s)) {}
    explicit RValue(const std::string& s) : RValue(std::string_view(s)) {}
    RValue(const RValue& o) : real_(o.real_), str_(o.str_) { Retain(); }
    RValue(RValue&& o) noexcept : real_(o.real_), str_(o.str_) {
        o.str_ = nullptr;
        o.real_ = 0;
    }
    RValue& operator=(const RValue& o) {
        if (o.str_) ++o.str_->refs;
        Release();
        real_ = o.real_;
        str_ = o.str_;
        return *this;
    }
    RValue& operator=(RValue&& o) noexcept {
        if (this != &o) {
            Release();
            real_ = o.real_;
            str_ = o.str_;
            o.str_ = nullptr;
            o.real_ = 0;
        }
        return *this;
    }
    ~RValue() { Release(); }

    Kind GetKind() const { return str_ ? kString : kReal; }
    bool IsReal() const { return str_ == nullptr; }
    bool IsString() const { return str_ != nullptr; }
    double Real() const { return real_; }
    std::string_view Str() const {
        return str_ ? std::string_view(str_->data, str_->size) : std::string_view();
    }

    void SetReal(double v) {
        Release();
        str_ = nullptr;
        real_ = v;
    }
    void SetString(std::string_view s);
    // Appends to a string value, in place when this value holds the only reference.
    void AppendString(std::string_view s);
    void Clear() { SetReal(0); }

    // Same kind and same real or same bytes (no tolerance).
    bool SameAs(const RValue& o) const;

  private:
    struct Rep {
        uint32_t refs;
        uint32_t size;
        uint32_t capacity;
        char data[1];
    };
    static Rep* NewRep(size_t capacity);
    void Retain() const {
        if (str_) ++str_->refs;
    }
    void Release() {
        if (str_ && --str_->refs == 0) FreeRep(str_);
    }
    static void FreeRep(Rep* r);

    double real_ = 0;
    Rep* str_ = nullptr;
};

// One named variable. Element 0 of its array is the scalar value; the other elements live in
// rows of 32000 columns, row-major.
struct RVariable {
    int32_t id = 0;
    RValue value;
    std::vector<std::vector<RValue>> rows;
};

// Read-only reads of a missing variable count as the real 0 when the current script state
// says so (a game setting).
void SetTreatUninitializedAsZero(bool on);
bool TreatUninitializedAsZero();

class CVariableList {
  public:
    static constexpr int32_t kStreamVersion = 440;
    static constexpr int32_t kRowLength = 32000;

    CVariableList() = default;
    CVariableList(const CVariableList& o) { Assign(o); }
    CVariableList& operator=(const CVariableList& o) {
        if (this != &o) Assign(o);
        return *this;
    }
    CVariableList(CVariableList&&) = default;
    CVariableList& operator=(CVariableList&&) = default;

    int Count() const { return int(items_.size()); }
    const RVariable& At(int slot) const { return items_[size_t(slot)]; }
    RVariable& At(int slot) { return items_[size_t(slot)]; }

    void Clear();
    void Assign(const CVariableList& source);
    void Declare(int32_t id);

    // Slot of the variable with this id, or -1. `hint` is a slot to try first (callers keep
    // the slot of their last hit); any value is safe.
    int Find(int32_t id, int hint = -1) const {
        if (hint >= 0 && hint < int(items_.size()) && items_[size_t(hint)].id == id) return hint;
        return FindSlow(id);
    }
    // Slot of the variable, appended with the real 0 when absent.
    int FindOrAdd(int32_t id, int hint = -1);

    void SetValue(int32_t id, int32_t index, const RValue& value);
    // False when nothing is found and uninitialized variables do not count as 0; `out` is
    // then untouched.
    bool GetValue(int32_t id, int32_t index, RValue& out) const;

    // Element `index` of the variable in `slot`: null when it is not stored.
    static const RValue* Element(const RVariable& v, int32_t index);
    static RValue* Element(RVariable& v, int32_t index) {
        return const_cast<RValue*>(Element(static_cast<const RVariable&>(v), index));
    }
    static RValue& ElementForWrite(RVariable& v, int32_t index);

    void WriteToStream(CStream& s) const;
    // False (and the list empty) on a version mismatch. A read past the end throws
    // StreamError.
    bool ReadFromStream(CStream& s);

  private:
    int FindSlow(int32_t id) const;
    int Append(int32_t id);
    void RebuildIndex();

    std::vector<RVariable> items_;
    // Open-addressed index from id to slot + 1, used once the list is longer than a few
    // entries; empty otherwise.
    std::vector<int32_t> index_;
};

void WriteValue(CStream& s, const RValue& v);
RValue ReadValue(CStream& s);

} // namespace quarrow
