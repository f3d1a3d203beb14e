// CEvent: the action list of one event handler or time line moment.
#pragma once

#include "data/Action_Class.h"

#include <vector>

namespace quarrow {

class CEvent {
  public:
    static constexpr int32_t kVersion = 400;
    // Bytes of the smallest action record: 14 integers and two empty strings.
    static constexpr size_t kMinActionBytes = 64;

    std::vector<CAction> actions;

    // Reads an event record starting at its version. A different version leaves the event
    // empty and answers false, as does an action that fails to read.
    bool Read(CStream& s, const LoadContext& ctx);
    void Write(CStream& s) const;

    bool operator==(const CEvent&) const = default;
};

} // namespace quarrow
