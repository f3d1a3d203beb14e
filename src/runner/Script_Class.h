// CScript: a script resource's text, as stored.
#pragma once

#include "runner/Support_Stream.h"

#include <cstdint>
#include <string>

namespace quarrow {
// The script engine's CScript (Script_Main) is the prepared form of this record; the inline
// namespace gives the record its own symbols, so that both link into one program.
inline namespace records {

class CScript {
  public:
    static constexpr int32_t kVersion = 800;

    std::string text;

    // Reads a script record starting at its version; false on a different version.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    bool operator==(const CScript&) const = default;
};

} // namespace records
} // namespace quarrow
