// The two plain chunks at the end of the game data: the library initialization code (run at
// game start) and the room order (the first entry is the first room).
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

inline constexpr int32_t kLibraryCodeVersion = 500;
inline constexpr int32_t kRoomOrderVersion = 700;

// Version 500, count, the code texts. Reading empties `code` first.
bool ReadLibraryCodeChunk(CStream& s, std::vector<std::string>& code);
void WriteLibraryCodeChunk(CStream& s, const std::vector<std::string>& code);

// Version 700, count, the room indices. A count of 0 or less fails: a game needs a first room.
bool ReadRoomOrderChunk(CStream& s, std::vector<int32_t>& order);
void WriteRoomOrderChunk(CStream& s, const std::vector<int32_t>& order);

} // namespace quarrow
