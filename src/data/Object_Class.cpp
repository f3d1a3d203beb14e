/*
 * Stores an object's properties and its per-type event lists. GetEvent grows a list on demand and
 * marks the asked-for slot as defined. Read fills events through GetEvent, and Write keeps only
 * marked slots and slots holding actions, so filler slots created by growth are dropped.
 */
#include "data/Object_Class.h"

namespace quarrow {

CEvent* CObject::GetEvent(int type, int number) {
    if (type < 0 || type >= kEventTypes || number < 0 || number > kMaxEventNumber) return nullptr;
    std::vector<CEvent>& list = events[size_t(type)];
    std::vector<bool>& marks = defined[size_t(type)];
    if (size_t(number) >= list.size()) list.resize(size_t(number) + 1);
    // The marks are brought up to the list's length before marking. Reading events 0 and 3 of one
    // type leaves 4 slots, marked true, false, false, true.
    if (marks.size() < list.size()) marks.resize(list.size());
    marks[size_t(number)] = true;
    return &list[size_t(number)];
}

const CEvent* CObject::FindEvent(int type, int number) const {
    if (type < 0 || type >= kEventTypes || number < 0) return nullptr;
    const std::vector<CEvent>& list = events[size_t(type)];
    return size_t(number) < list.size() ? &list[size_t(number)] : nullptr;
}

bool CObject::Read(CStream& s, const LoadContext& ctx) {
    *this = CObject();
    if (s.ReadInteger() != kVersion) return false;
    sprite = s.ReadInteger();
    solid = s.ReadBoolean();
    visible = s.ReadBoolean();
    depth = s.ReadInteger();
    persistent = s.ReadBoolean();
    parent = s.ReadInteger();
    mask = s.ReadInteger();
    int32_t highest = s.ReadInteger();
    if (highest >= kEventTypes) return false;
    // Each type's events run until a -1 number. A negative highest reads no types.
    for (int32_t type = 0; type <= highest; ++type) {
        while (true) {
            int32_t number = s.ReadInteger();
            if (number == -1) break;
            // Numbers outside 0..kMaxEventNumber give nullptr here, which fails the read.
            CEvent* event = GetEvent(type, number);
            if (!event || !event->Read(s, ctx)) return false;
        }
    }
    return true;
}

void CObject::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(sprite);
    s.WriteBoolean(solid);
    s.WriteBoolean(visible);
    s.WriteInteger(depth);
    s.WriteBoolean(persistent);
    s.WriteInteger(parent);
    s.WriteInteger(mask);
    // Write always stores 11 here and a -1 terminator for every type, even when a list is empty.
    s.WriteInteger(kEventTypes - 1);
    for (size_t type = 0; type < size_t(kEventTypes); ++type) {
        const std::vector<CEvent>& list = events[type];
        const std::vector<bool>& marks = defined[type];
        for (size_t n = 0; n < list.size(); ++n) {
            bool isDefined = n < marks.size() && marks[n];
            if (!isDefined && list[n].actions.empty()) continue;
            s.WriteInteger(int32_t(n));
            list[n].Write(s);
        }
        s.WriteInteger(-1);
    }
}

} // namespace quarrow
