/*
 * Keeps models as lists of fixed-size records in a table of owned slots, and turns a record list
 * into the model file's text and back. Writing prints the version, the count and one line per
 * record through Model_FormatReal. Reading splits the text into white-space tokens with CTokens
 * and checks each one with ReadInt or ReadReal, so a read either fills `out` with every record or
 * leaves it empty.
 */
#include "graphics/Graphics_3D_Model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quarrow {

bool C3D_Model::Add(const RModelRecord& record) {
    if (records_.size() >= kMaxModelRecords) return false;
    records_.push_back(record);
    return true;
}

// The first empty slot wins: after Destroy(1) on ids 0, 1 and 2, the next Create answers 1. The
// table grows only when it has no hole, and only up to kMaxModels slots.
int32_t C3D_ModelTable::Create() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i]) {
            slots_[i] = std::make_unique<C3D_Model>();
            return int32_t(i);
        }
    if (slots_.size() >= size_t(kMaxModels)) return -1;
    slots_.push_back(std::make_unique<C3D_Model>());
    return int32_t(slots_.size() - 1);
}

// The pointer refers to the model owned by the slot; Destroy or Clear on the table frees that
// model.
C3D_Model* C3D_ModelTable::Get(int32_t id) {
    if (id < 0 || size_t(id) >= slots_.size()) return nullptr;
    return slots_[size_t(id)].get();
}

void C3D_ModelTable::Destroy(int32_t id) {
    if (id >= 0 && size_t(id) < slots_.size()) slots_[size_t(id)].reset();
}

std::string Model_FormatReal(double value) {
    char buf[64];
    if (!std::isfinite(value)) {
        // Infinities and NaN skip the rounding and are written in the shortest form to_chars
        // gives.
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        return std::string(buf, r.ptr);
    }
    // Ten significant digits first, then the fixed form of what is left.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 9);
    std::string sci(buf, r.ptr);
    const size_t e = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + e + 1);
    if (exponent >= 10) return sci;
    double rounded = 0;
    std::from_chars(sci.data(), sci.data() + sci.size(), rounded);
    r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    // A small negative such as -0.00001 rounds to "-0.0000"; it is written as plain zero so that
    // zero has one spelling.
    if (s == "-0.0000") s = "0.0000";
    return s;
}

std::string Model_Write(const std::vector<RModelRecord>& records) {
    std::string out = std::to_string(kModelFileVersion) + "\r\n";
    out += std::to_string(records.size()) + "\r\n";
    for (const RModelRecord& rec : records) {
        out += std::to_string(rec.kind);
        // All ten values are written, unused ones included, so every line holds the eleven fields
        // that Model_Read expects.
        for (double v : rec.values) {
            out += ' ';
            out += Model_FormatReal(v);
        }
        out += "\r\n";
    }
    return out;
}

namespace {

// Splits the text at the six C white-space characters. Once the text is used up, Next answers an
// empty view, which ReadInt and ReadReal reject.
class CTokens {
  public:
    explicit CTokens(std::string_view text) : text_(text) {}
    std::string_view Next() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    // The characters not yet consumed; Model_Read uses this to bound its reservation.
    size_t Left() const { return text_.size() - pos_; }

  private:
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }
    std::string_view text_;
    size_t pos_ = 0;
};

// A leading plus sign is allowed, as the platform's number reader allows it.
std::string_view Unsigned(std::string_view t) {
    // "+5" becomes "5", but "+-5", "++5" and a lone "+" are kept and then fail, because from_chars
    // accepts no plus sign.
    if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
    return t;
}

bool ReadInt(std::string_view t, int64_t& out) {
    t = Unsigned(t);
    if (t.empty()) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole token must be consumed, so "12x" fails instead of reading 12. An out-of-range
    // value sets an error code and fails as well.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool ReadReal(std::string_view t, double& out) {
    t = Unsigned(t);
    if (t.empty()) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // "inf" and "nan" parse but are refused here, so every value read is finite.
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

// The shortest text a record can take: the kind and ten values of one character, each after
// a separator, and the line's end.
constexpr size_t kMinRecordText = 22;

} // namespace

EModelRead Model_Read(std::string_view text, std::vector<RModelRecord>& out) {
    out.clear();
    CTokens tokens(text);
    int64_t version = 0, count = 0;
    if (!ReadInt(tokens.Next(), version)) return EModelRead::Malformed;
    if (version != kModelFileVersion) return EModelRead::BadVersion;
    if (!ReadInt(tokens.Next(), count) || count < 0) return EModelRead::Malformed;
    if (uint64_t(count) > kMaxModelRecords) return EModelRead::TooLarge;
    // Room only for the records the text can hold.
    out.reserve(std::min(size_t(count), tokens.Left() / kMinRecordText + 1));
    for (int64_t i = 0; i < count; ++i) {
        RModelRecord rec;
        int64_t kind = 0;
        if (!ReadInt(tokens.Next(), kind) || kind < kModelBegin || kind > kModelFloor) {
            // Clearing on every failure keeps a partial list from passing as a whole model.
            out.clear();
            return EModelRead::Malformed;
        }
        rec.kind = int32_t(kind);
        for (double& v : rec.values)
            if (!ReadReal(tokens.Next(), v)) {
                out.clear();
                return EModelRead::Malformed;
            }
        out.push_back(rec);
    }
    return EModelRead::Ok;
}

} // namespace quarrow
