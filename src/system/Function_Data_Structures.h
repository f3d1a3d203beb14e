// The data structure functions of scripts: one table of ids per kind, the shared precision of
// comparisons, and the ds_ built-in functions.
#pragma once

#include "script/Function_Table.h"
#include "system/Support_Data_Structures.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quarrow {

// Ids are slots; a destroyed structure leaves its slot empty and the lowest empty slot is
// handed out first.
template <class T> class CDS_Table {
  public:
    int32_t Create() {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = std::make_unique<T>();
                return int32_t(i);
            }
        }
        slots_.push_back(std::make_unique<T>());
        return int32_t(slots_.size() - 1);
    }
    // Null when no structure has this id.
    T* Get(int32_t id) const {
        if (id < 0 || size_t(id) >= slots_.size()) return nullptr;
        return slots_[size_t(id)].get();
    }
    void Destroy(int32_t id) {
        if (Get(id)) slots_[size_t(id)].reset();
    }
    int32_t SlotCount() const { return int32_t(slots_.size()); }

  private:
    std::vector<std::unique_ptr<T>> slots_;
};

struct RDataStructures {
    double precision = 1e-8;
    CDS_Table<CDS_Stack> stacks;
    CDS_Table<CDS_Queue> queues;
    CDS_Table<CDS_List> lists;
    CDS_Table<CDS_Map> maps;
    CDS_Table<CDS_Priority> priorities;
    CDS_Table<CDS_Grid> grids;
};

// The data structures of the current system state.
RDataStructures& DataStructures();

std::span<const RFunctionImpl> DataStructureFunctions();

} // namespace quarrow
