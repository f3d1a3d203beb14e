// CTrigger: a trigger as stored, and the trigger chunk, which holds the records without names
// in front of them.
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarrow {

class CTrigger {
  public:
    static constexpr int32_t kVersion = 800;

    std::string name;
    std::string condition; // script code
    int32_t moment = 0;    // when in the step the condition is checked
    std::string constantName;

    // Reads a trigger record starting at its version; false on a different version.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    bool operator==(const CTrigger&) const = default;
};

inline constexpr int32_t kTriggerChunkVersion = 800;

// Replaces `triggers` with the chunk's slots (nullptr where a slot is empty, so trigger
// numbers keep their places); false on a different chunk or record version.
bool ReadTriggerChunk(CStream& s, std::vector<std::unique_ptr<CTrigger>>& triggers);
void WriteTriggerChunk(CStream& s, const std::vector<std::unique_ptr<CTrigger>>& triggers);

} // namespace quarrow
