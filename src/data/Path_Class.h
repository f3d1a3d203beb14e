// CPath: a path resource's stored control points. The polyline the world follows is
// computed from them elsewhere.
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <vector>

namespace quarrow {

struct RPathPoint {
    double x = 0;
    double y = 0;
    double speed = 100; // percentage of the nominal path speed

    bool operator==(const RPathPoint&) const = default;
};

class CPath {
  public:
    static constexpr int32_t kVersion = 530;

    int32_t kind = 0; // 0 straight, 1 smooth
    bool closed = true;
    int32_t precision = 4;
    std::vector<RPathPoint> points;

    // Reads a path record starting at its version; false on a different version. The stored
    // values are kept as they are.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    bool operator==(const CPath&) const = default;
};

} // namespace quarrow
