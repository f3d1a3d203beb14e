// CTimeLine: actions at given steps, as stored.
#pragma once

#include "data/Event_Class.h"
#include "data/Load_Context.h"
#include "data/Support_Stream.h"

#include <cstdint>
#include <vector>

namespace quarrow {

struct RMoment {
    int32_t step = 0;
    CEvent event;

    bool operator==(const RMoment&) const = default;
};

class CTimeLine {
  public:
    static constexpr int32_t kVersion = 500;

    std::vector<RMoment> moments; // in stored order, which is not necessarily by step

    // Reads a time line record starting at its version; false on a different version or on
    // a moment whose event fails to read.
    bool Read(CStream& s, const LoadContext& ctx);
    void Write(CStream& s) const;

    bool operator==(const CTimeLine&) const = default;
};

} // namespace quarrow
