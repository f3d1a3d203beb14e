// Collision tests of one instance: its mask chosen by mask and sprite index and image, a room
// pixel mapped into that mask through position, origin, scale and rotation, and the tests
// against a point, a rectangle, an ellipse, a line piece and another instance. A box test
// comes first; a precise test then visits only the pixels the shapes share.
#pragma once

#include <cstdint>

namespace quarrow {

class CInstance;
class CSprite;
class TMask;

// The mask an instance collides with now, and the sprite it belongs to; null when the mask
// sprite does not exist or has no images (precise tests then fail).
const TMask* Instance_Mask(const CInstance& inst, const CSprite** sprite = nullptr);

// A room pixel mapped into an instance's mask, set up once per test.
class CMaskMapping {
  public:
    explicit CMaskMapping(const CInstance& inst);
    // Whether the instance has a mask at all.
    bool Valid() const { return mask_ != nullptr; }
    // Whether the room pixel (px, py) lands on a set bit of the mask.
    bool Covers(int64_t px, int64_t py) const;

  private:
    const TMask* mask_ = nullptr;
    double ix_ = 0, iy_ = 0, ox_ = 0, oy_ = 0, sx_ = 1, sy_ = 1, c_ = 1, s_ = 0;
    bool rotated_ = false;
};

// Each is false for a destroyed instance and when the boxes do not meet; `precise` then asks
// the mask. Coordinates are room coordinates; the rectangle, ellipse and line take their
// corners in any order.
bool Instance_CollidePoint(const CInstance& inst, double px, double py, bool precise);
bool Instance_CollideRectangle(const CInstance& inst, double x1, double y1, double x2, double y2,
                               bool precise);
// The ellipse inscribed in the rectangle.
bool Instance_CollideEllipse(const CInstance& inst, double x1, double y1, double x2, double y2,
                             bool precise);
bool Instance_CollideLine(const CInstance& inst, double x1, double y1, double x2, double y2,
                          bool precise);
// Two different, live instances whose boxes overlap and, when precise, whose masks share a
// room pixel.
bool Instance_CollideInstance(const CInstance& a, const CInstance& b, bool precise);

} // namespace quarrow
