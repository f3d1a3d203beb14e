/*
 * Reads and writes the constant chunk: version 800, a count, then a name and a value string for
 * each constant.
 */
#include "data/Constant_Class.h"

namespace quarrow {

bool ReadConstantChunk(CStream& s, std::vector<CConstant>& constants) {
    constants.clear();
    if (s.ReadInteger() != kConstantChunkVersion) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, 8); // two string lengths
    // Only a positive count resizes, so a negative count is never converted to size_t and the list
    // stays empty.
    if (n > 0) constants.resize(size_t(n));
    for (CConstant& c : constants) {
        c.name = s.ReadString();
        c.value = s.ReadString();
    }
    return true;
}

void WriteConstantChunk(CStream& s, const std::vector<CConstant>& constants) {
    s.WriteInteger(kConstantChunkVersion);
    s.WriteInteger(int32_t(constants.size()));
    for (const CConstant& c : constants) {
        s.WriteString(c.name);
        s.WriteString(c.value);
    }
}

} // namespace quarrow
