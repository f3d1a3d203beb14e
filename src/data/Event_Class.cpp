/*
 * Reads and writes an event's action list: version 400, a count, then each action record in turn.
 */
#include "data/Event_Class.h"

namespace quarrow {

bool CEvent::Read(CStream& s, const LoadContext& ctx) {
    actions.clear();
    if (s.ReadInteger() != kVersion) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, kMinActionBytes);
    if (n > 0) actions.resize(size_t(n));
    for (CAction& a : actions) {
        if (!a.Read(s, ctx)) {
            // Dropping the actions already read keeps a failed event empty rather than half
            // filled.
            actions.clear();
            return false;
        }
    }
    return true;
}

void CEvent::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(int32_t(actions.size()));
    for (const CAction& a : actions) a.Write(s);
}

} // namespace quarrow
