// Writes the seed corpus of fuzz_model: model files as the writer makes them, one record of
// every kind and a few that stretch the number format.
#include "graphics/Graphics_3D_Model.h"

#include <fstream>
#include <string>

using namespace quarrow;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    std::vector<RModelRecord> all;
    for (int32_t kind = kModelBegin; kind <= kModelFloor; ++kind) {
        RModelRecord r;
        r.kind = kind;
        for (size_t i = 0; i < r.values.size(); ++i) r.values[i] = double(kind) * 1.25 - double(i);
        all.push_back(r);
    }
    const std::vector<RModelRecord> numbers = {
        {kModelVertex, {12345678901.5, -0.00001, 1e-300}},
        {kModelWall, {123456.78901, -9999999999.0, 0.00005, 1e300}},
    };
    auto save = [&](const std::string& name, const std::vector<RModelRecord>& records) {
        std::ofstream f(dir + "/" + name, std::ios::binary | std::ios::trunc);
        f << Model_Write(records);
    };
    save("every_kind", all);
    save("numbers", numbers);
    return 0;
}
