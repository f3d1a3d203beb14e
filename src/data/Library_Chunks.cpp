/*
 * Reads and writes the library code list and the room order, each stored as a version, a count and
 * then the entries.
 */
#include "data/Library_Chunks.h"

namespace quarrow {

bool ReadLibraryCodeChunk(CStream& s, std::vector<std::string>& code) {
    // Cleared before the version check, so a failed read leaves code empty rather than stale.
    code.clear();
    if (s.ReadInteger() != kLibraryCodeVersion) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, 4);
    for (int32_t i = 0; i < n; ++i) code.push_back(s.ReadString());
    return true;
}

void WriteLibraryCodeChunk(CStream& s, const std::vector<std::string>& code) {
    s.WriteInteger(kLibraryCodeVersion);
    s.WriteInteger(int32_t(code.size()));
    for (const std::string& c : code) s.WriteString(c);
}

bool ReadRoomOrderChunk(CStream& s, std::vector<int32_t>& order) {
    order.clear();
    if (s.ReadInteger() != kRoomOrderVersion) return false;
    int32_t n = s.ReadInteger();
    // An empty order fails, and a negative count is refused here before CheckCount sees it.
    if (n <= 0) return false;
    s.CheckCount(n, 4);
    order.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) order.push_back(s.ReadInteger());
    return true;
}

void WriteRoomOrderChunk(CStream& s, const std::vector<int32_t>& order) {
    s.WriteInteger(kRoomOrderVersion);
    s.WriteInteger(int32_t(order.size()));
    for (int32_t room : order) s.WriteInteger(room);
}

} // namespace quarrow
