// A resource table: slots indexed from 0, each with a name; a slot may be empty (a hole).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

inline constexpr const char* kUndefinedName = "<undefined>";

template <class T> class CResourceList {
  public:
    // `kind` is the word in the names of resources added at run time ("sprite", "room", ...).
    explicit CResourceList(std::string kind) : kind_(std::move(kind)) {}

    int Count() const { return int(items_.size()); }
    bool Exists(int i) const { return i >= 0 && i < Count() && items_[size_t(i)] != nullptr; }
    T* Get(int i) const { return Exists(i) ? items_[size_t(i)].get() : nullptr; }
    const std::string& Name(int i) const {
        static const std::string undefined = kUndefinedName;
        return Exists(i) ? names_[size_t(i)] : undefined;
    }
    int Find(std::string_view name) const {
        for (int i = 0; i < Count(); ++i)
            if (Exists(i) && names_[size_t(i)] == name) return i;
        return -1;
    }
    // Appends a new resource named "__new" + kind + index and returns its index.
    int AddNew(std::unique_ptr<T> item = std::make_unique<T>()) {
        int index = Count();
        items_.push_back(std::move(item));
        names_.push_back("__new" + kind_ + std::to_string(index));
        return index;
    }
    // Appends a slot as stored in the game data: a named resource or, with nullptr, a hole.
    void Append(std::unique_ptr<T> item, std::string name) {
        items_.push_back(std::move(item));
        names_.push_back(std::move(name));
    }
    // Fills the empty slot i with a resource named as AddNew names one; false when i is outside
    // the list or the slot is taken.
    bool Fill(int i, std::unique_ptr<T> item) {
        if (i < 0 || i >= Count() || items_[size_t(i)]) return false;
        items_[size_t(i)] = std::move(item);
        names_[size_t(i)] = "__new" + kind_ + std::to_string(i);
        return true;
    }
    void Delete(int i) {
        if (i < 0 || i >= Count()) return;
        items_[size_t(i)].reset();
        names_[size_t(i)].clear();
    }
    void SetName(int i, std::string name) {
        if (Exists(i)) names_[size_t(i)] = std::move(name);
    }
    void Clear() {
        items_.clear();
        names_.clear();
    }
    const std::string& Kind() const { return kind_; }

  private:
    std::string kind_;
    std::vector<std::unique_ptr<T>> items_;
    std::vector<std::string> names_;
};

} // namespace quarrow
