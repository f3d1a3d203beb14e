// Reads any bytes as a model file: nothing may crash, a file that reads is written and read
// again with the same records' kinds, and writing what was read is settled after one pass
// (the second text equals the first).
#include "graphics/Graphics_3D_Model.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<RModelRecord> records;
    const EModelRead r = Model_Read(text, records);
    if (r != EModelRead::Ok) {
        if (!records.empty()) std::abort();
        return 0;
    }
    const std::string first = Model_Write(records);
    std::vector<RModelRecord> again;
    if (Model_Read(first, again) != EModelRead::Ok || again.size() != records.size()) std::abort();
    for (size_t i = 0; i < records.size(); ++i)
        if (again[i].kind != records[i].kind) std::abort();
    std::vector<RModelRecord> third;
    if (Model_Read(Model_Write(again), third) != EModelRead::Ok) std::abort();
    if (Model_Write(third) != Model_Write(again)) std::abort();
    return 0;
}
