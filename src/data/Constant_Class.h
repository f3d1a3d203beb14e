// CConstant: a constant the game defines, and the constant chunk that lists them.
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

struct CConstant {
    std::string name;
    std::string value; // script text, evaluated when the constants are defined

    bool operator==(const CConstant&) const = default;
};

inline constexpr int32_t kConstantChunkVersion = 800;

// Replaces `constants` with the chunk's list; false on a different chunk version.
bool ReadConstantChunk(CStream& s, std::vector<CConstant>& constants);
void WriteConstantChunk(CStream& s, const std::vector<CConstant>& constants);

} // namespace quarrow
