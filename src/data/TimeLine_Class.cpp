#include "data/TimeLine_Class.h"

namespace quarrow {

bool CTimeLine::Read(CStream& s, const LoadContext& ctx) {
    moments.clear();
    if (s.ReadInteger() != kVersion) return false;
    int32_t n = s.ReadInteger();
    // A moment is at least its step and an empty event (version and count).
    s.CheckCount(n, 12);
    if (n > 0) moments.resize(size_t(n));
    for (RMoment& m : moments) {
        m.step = s.ReadInteger();
        if (!m.event.Read(s, ctx)) {
            moments.clear();
            return false;
        }
    }
    return true;
}

void CTimeLine::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(int32_t(moments.size()));
    for (const RMoment& m : moments) {
        s.WriteInteger(m.step);
        m.event.Write(s);
    }
}

} // namespace quarrow
