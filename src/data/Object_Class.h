// CObject: an object resource as stored: its properties and its twelve event lists.
#pragma once

#include "data/Event_Class.h"
#include "data/Load_Context.h"
#include "data/Support_Stream.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quarrow {

class CObject {
  public:
    static constexpr int32_t kVersion = 430;
    static constexpr int kEventTypes = 12;
    // Highest event number an object may hold. Collision events are numbered by object index
    // and object indices stay below 100000 (above that a number is an instance id); the cap
    // keeps a stored number from growing a list without bound.
    static constexpr int32_t kMaxEventNumber = 99999;

    int32_t sprite = -1;
    bool solid = false;
    bool visible = true;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1; // -1: the object's own sprite
    // One list per event type, indexed by event number. Slots between defined events hold
    // empty events.
    std::array<std::vector<CEvent>, kEventTypes> events;
    // Per list, which slots were read or asked for with GetEvent (the filler slots are not).
    // Write stores these and any slot holding actions.
    std::array<std::vector<bool>, kEventTypes> defined;

    // Event `number` of `type`, extending that list with empty events when it is shorter;
    // nullptr for a type outside 0..11 or a number outside 0..kMaxEventNumber.
    CEvent* GetEvent(int type, int number);
    // The same without creating anything: nullptr when the slot does not exist.
    const CEvent* FindEvent(int type, int number) const;

    // Reads an object record starting at its version; false on a different version, on a
    // highest event type above 11, on a bad event number or on an event that fails to read.
    bool Read(CStream& s, const LoadContext& ctx);
    void Write(CStream& s) const;

    bool operator==(const CObject&) const = default;
};

} // namespace quarrow
