/*
 * Reads and writes a path's kind, closed flag, precision and control points, each point stored as
 * three reals.
 */
#include "data/Path_Class.h"

namespace quarrow {

bool CPath::Read(CStream& s) {
    *this = CPath();
    if (s.ReadInteger() != kVersion) return false;
    kind = s.ReadInteger();
    closed = s.ReadBoolean();
    precision = s.ReadInteger();
    int32_t n = s.ReadInteger();
    // Checked at 24 bytes per point for its three reals. A count of zero or less reads no points.
    s.CheckCount(n, 24);
    if (n > 0) points.resize(size_t(n));
    for (RPathPoint& p : points) {
        p.x = s.ReadReal();
        p.y = s.ReadReal();
        p.speed = s.ReadReal();
    }
    return true;
}

void CPath::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(kind);
    s.WriteBoolean(closed);
    s.WriteInteger(precision);
    s.WriteInteger(int32_t(points.size()));
    for (const RPathPoint& p : points) {
        s.WriteReal(p.x);
        s.WriteReal(p.y);
        s.WriteReal(p.speed);
    }
}

} // namespace quarrow
