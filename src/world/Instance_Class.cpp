/*
 * Keeps an instance's derived values in step with the fields they come from. The position, scale,
 * angle and motion setters store only a changed value, then recompute either the motion pair
 * (speed and direction from hspeed and vspeed, or the reverse) or the bounding box. Each box
 * computation is passed on to the room's collision grid through roomLink. Resetting, creating and
 * copying all use whole-object assignment, which leaves roomLink alone, so an instance keeps its
 * grid slot through them. Write and Read move the fields to and from a stream in one fixed order.
 */
#include "world/Instance_Class.h"

#include "data/Object_Class.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "data/Support_Stream.h"
#include "world/Collision_Grid.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarrow {

namespace {

// Distance below which Snap treats a value as whole; it also lets UpdatePolar turn a direction of
// 359.99995 into 360 and then 0.
constexpr double kSnap = 0.0001;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Values within a ten-thousandth of a whole number become that number, so that motion set
// by direction and speed does not keep tiny residues of the cosine.
double Snap(double v) {
    // For example cos(90°) * 4 comes out near 2.4e-16, which is within the threshold of 0 and so
    // becomes 0; 2.5 stays 2.5 because it lies a half away from both neighbours.
    double r = std::nearbyint(v); // the default rounding mode: halves to even
    return std::fabs(v - r) < kSnap ? r : v;
}

double Wrap360(double d) {
    // Maps any finite angle into [0, 360): -90 gives -90 - 360 * -1 = 270, and 450 gives 90. Floor
    // rather than fmod keeps negative inputs from staying negative.
    return d - 360.0 * std::floor(d / 360.0);
}

// The mask's pixel range lo..hi (inclusive) along one axis, relative to the origin and
// scaled: the first and last room pixel the scaled mask covers. With a negative scale the
// range is mirrored, so that it covers the same pixels the collision tests map into the
// mask (a room pixel p reads mask pixel floor((p - x) / scale + origin)).
void ScaledRange(double lo, double hi, double origin, double scale, double& first, double& last) {
    // Example: mask pixels 0..15, origin 8 and scale 2 give first -16 and last (15 - 8 + 1) * 2 -
    // 1 = 15, so at x = 100 the box spans 84..115; the + 1 and - 1 make the range end on the last
    // covered pixel, not one past it.
    if (scale >= 0) {
        first = (lo - origin) * scale;
        last = (hi - origin + 1) * scale - 1;
    } else {
        // Scale -1 on the same mask gives first (15 - 8 + 1) * -1 + 1 = -7 and last 8, so at x =
        // 100 the box spans 93..108; pixel 93 reads mask pixel floor(-7 / -1 + 8) = 15 and pixel
        // 108 reads 0.
        first = (hi - origin + 1) * scale + 1;
        last = (lo - origin) * scale;
    }
}

} // namespace

void CInstance::ZeroFields() {
    // The variable list is moved out before the whole-object reset and back in afterwards, then
    // emptied, so the instance ends with no variables whatever it held. roomLink survives the
    // assignment too, because its assignment copies nothing, which is why the grid can still be
    // told about the new box below.
    CVariableList keep = std::move(variables);
    *this = CInstance();
    variables = std::move(keep);
    variables.Clear();
    // The defaults of a new instance are overwritten with zeros and false, and the box with 0
    // rather than kNoBox, so these fields differ from what Create produces.
    sprite_index = 0;
    image_speed = 0;
    image_xscale = 0;
    image_yscale = 0;
    image_alpha = 0;
    image_blend = 0;
    mask_index = 0;
    gravity_direction = 0;
    bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
    visible = false;
    for (int32_t& a : alarm) a = 0;
    path_index = 0;
    path_scale = 0;
    timeline_index = 0;
    timeline_speed = 0;
    // The box was set directly above, not computed, so the grid is told explicitly.
    BoxMayHaveChanged();
}

void CInstance::Create(double nx, double ny, int32_t newId, int32_t object) {
    // As in ZeroFields: the variable list is kept as an object but emptied, and roomLink is
    // untouched by the reset.
    CVariableList keep = std::move(variables);
    *this = CInstance();
    variables = std::move(keep);
    variables.Clear();
    // SetObject computes a box at the default position (0, 0); the position is stored after it, so
    // the box is computed again at the end. A missing object leaves the defaults, sprite_index -1
    // included.
    SetObject(object);
    x = xstart = xprevious = nx;
    y = ystart = yprevious = ny;
    id = newId;
    ComputeBoundingBox();
}

CObject* CInstance::Object() const {
    return GameObject(object_index);
}

void CInstance::SetObject(int32_t object) {
    object_index = object;
    const CObject* o = Object();
    if (!o) return;
    // SetSprite runs first, so its image index check uses the object's sprite; mask_index is then
    // stored directly, and the ComputeBoundingBox below recomputes with it.
    SetSprite(o->sprite);
    mask_index = o->mask;
    depth = o->depth;
    solid = o->solid;
    visible = o->visible;
    persistent = o->persistent;
    ComputeBoundingBox();
}

void CInstance::SetSprite(int32_t sprite) {
    sprite_index = sprite;
    // Only an index past the new sprite's last image resets: with 3 images, 3.7 floors to 3 and
    // becomes 0, while 2.9 stays. A sprite that does not exist counts 0 images, so any index of 0
    // or more becomes 0; negative indices are kept.
    if (std::floor(image_index) >= ImageCount()) image_index = 0;
    ComputeBoundingBox();
}

void CInstance::SetMask(int32_t mask) {
    mask_index = mask;
    ComputeBoundingBox();
}

void CInstance::SetPosition(double nx, double ny) {
    // Equal values return before the grid is told anything, so repeated assignments of the same
    // position do no work.
    if (nx == x && ny == y) return;
    x = nx;
    y = ny;
    ComputeBoundingBox();
}

void CInstance::SetXScale(double v) {
    if (v == image_xscale) return;
    image_xscale = v;
    ComputeBoundingBox();
}

void CInstance::SetYScale(double v) {
    if (v == image_yscale) return;
    image_yscale = v;
    ComputeBoundingBox();
}

void CInstance::SetAngle(double v) {
    if (v == image_angle) return;
    image_angle = v;
    ComputeBoundingBox();
}

void CInstance::SetSpeed(double v) {
    if (v == speed) return;
    speed = v;
    UpdateComponents();
}

void CInstance::SetDirection(double d) {
    // The comparison uses the raw value before wrapping: setting 360 while direction is 0 still
    // stores Wrap360(360) = 0 and recomputes the components.
    if (d == direction) return;
    direction = Wrap360(d);
    UpdateComponents();
}

void CInstance::SetHspeed(double h) {
    if (h == hspeed) return;
    hspeed = h;
    UpdatePolar();
}

void CInstance::SetVspeed(double v) {
    if (v == vspeed) return;
    vspeed = v;
    UpdatePolar();
}

void CInstance::AddMotion(double dir, double len) {
    // Adds a vector in the room's y-down frame: direction 90 with length 2 lowers vspeed by 2,
    // that is, upward. UpdatePolar snaps speed and direction, but hspeed and vspeed keep any
    // residue of the cosine.
    hspeed += std::cos(dir * kDegToRad) * len;
    vspeed -= std::sin(dir * kDegToRad) * len;
    UpdatePolar();
}

void CInstance::UpdateComponents() {
    // Snap removes cosine residue: direction 90 and speed 4 give hspeed 0 rather than about
    // 2.4e-16, and vspeed -4.
    hspeed = Snap(std::cos(direction * kDegToRad) * speed);
    vspeed = Snap(-std::sin(direction * kDegToRad) * speed);
}

void CInstance::UpdatePolar() {
    // Vertical motion is handled apart so that a zero hspeed gives exactly 90 or 270; standing
    // still gives direction 0.
    if (hspeed == 0) {
        direction = vspeed > 0 ? 270 : vspeed < 0 ? 90 : 0;
    } else {
        // atan2 measures with y growing downward, so the angle is mirrored: hspeed 1, vspeed -1
        // gives -45 and thus 45; hspeed 1, vspeed 1 gives 45 and thus 315. A result just under 360
        // snaps to 360, and Wrap360 turns it into 0.
        double d = std::atan2(vspeed, hspeed) * 180.0 / std::numbers::pi;
        direction = d <= 0 ? -d : 360 - d;
    }
    direction = Wrap360(Snap(direction));
    // speed and direction are written directly, not through SetSpeed or SetDirection, so the
    // components just set are not recomputed from them.
    speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
}

int32_t CInstance::GetAlarm(int i) const {
    return i >= 0 && i < kAlarmCount ? alarm[i] : -1;
}

void CInstance::SetAlarm(int i, int32_t v) {
    if (i >= 0 && i < kAlarmCount) alarm[i] = v;
}

void CInstance::SetPathPosition(double p) {
    path_position = std::clamp(p, 0.0, 1.0);
}

void CInstance::SetPathPositionPrevious(double p) {
    path_positionprevious = std::clamp(p, 0.0, 1.0);
}

int32_t CInstance::ImageCount() const {
    const CSprite* s = GameSprite(sprite_index);
    return s ? s->ImageCount() : 0;
}

const CSprite* CInstance::MaskSprite() const {
    return GameSprite(mask_index >= 0 ? mask_index : sprite_index);
}

bool CInstance::HasShape() const {
    return GameSprite(sprite_index) || GameSprite(mask_index);
}

void CInstance::ComputeBoundingBox() {
    ComputeBox();
    BoxMayHaveChanged();
}

void CInstance::BoxMayHaveChanged() {
    // An instance not placed in a room's grid has a null grid and gets no notice.
    if (roomLink.grid) roomLink.grid->Moved(*this);
}

void CInstance::ComputeBox() {
    const CSprite* s = MaskSprite();
    // Without a mask sprite the box is parked at kNoBox on every side.
    if (!s) {
        bbox_left = bbox_top = bbox_right = bbox_bottom = kNoBox;
        return;
    }
    const double bl = s->bbox.left, bt = s->bbox.top, br = s->bbox.right, bb = s->bbox.bottom;
    const double ox = s->xOrigin, oy = s->yOrigin;
    // Unrotated, each axis is mapped on its own. A scale of 0 yields first 0 and last -1, so left
    // exceeds right by one until the swap puts them in order; the swaps also order the result of
    // an inverted sprite box.
    if (image_angle == 0) {
        double a1, a2, b1, b2;
        ScaledRange(bl, br, ox, image_xscale, a1, a2);
        ScaledRange(bt, bb, oy, image_yscale, b1, b2);
        bbox_left = RoundToInt32(x + a1);
        bbox_right = RoundToInt32(x + a2);
        if (bbox_right < bbox_left) std::swap(bbox_left, bbox_right);
        bbox_top = RoundToInt32(y + b1);
        bbox_bottom = RoundToInt32(y + b2);
        if (bbox_bottom < bbox_top) std::swap(bbox_top, bbox_bottom);
        return;
    }
    // The hull of the mask rectangle rotated about the position: a point (a, b) of the
    // unrotated mask lands at (x + c*a + s*b, y - s*a + c*b).
    double a1, a2, b1, b2;
    // ScaledRange expects lo no greater than hi, so the sprite's edges are ordered first; the
    // unrotated branch instead fixes an inverted result with swaps.
    ScaledRange(std::min(bl, br), std::max(bl, br), ox, image_xscale, a1, a2);
    ScaledRange(std::min(bt, bb), std::max(bt, bb), oy, image_yscale, b1, b2);
    const double c = std::cos(image_angle * kDegToRad);
    const double sn = std::sin(image_angle * kDegToRad);
    // Each coordinate is a term in a plus a term in b, so its extreme over the four corners is the
    // sum of the two terms' extremes. Example at angle 90 (c about 0, sn 1) with a1 = -16, a2 =
    // 15, b1 = -16, b2 = 15: left x - 16, right x + 15, top y - 15, bottom y + 16.
    bbox_left = RoundToInt32(x + std::min(c * a1, c * a2) + std::min(sn * b1, sn * b2));
    bbox_right = RoundToInt32(x + std::max(c * a1, c * a2) + std::max(sn * b1, sn * b2));
    bbox_top = RoundToInt32(y + std::min(c * b1, c * b2) - std::max(sn * a1, sn * a2));
    bbox_bottom = RoundToInt32(y + std::max(c * b1, c * b2) - std::min(sn * a1, sn * a2));
}

void CInstance::Assign(const CInstance& source) {
    // Self-assignment returns early. roomLink keeps its own value because its assignment copies
    // nothing, so the instance keeps its grid slot, and that grid is told of the copied box.
    if (this == &source) return;
    *this = source;
    BoxMayHaveChanged();
}

void CInstance::Write(CStream& s) const {
    s.WriteInteger(id);
    s.WriteInteger(sprite_index);
    s.WriteReal(image_index);
    s.WriteReal(image_speed);
    s.WriteReal(image_xscale);
    s.WriteReal(image_yscale);
    s.WriteReal(image_angle);
    s.WriteReal(image_alpha);
    s.WriteInteger(image_blend);
    s.WriteInteger(mask_index);
    s.WriteReal(depth);
    for (double v : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction,
                     gravity_direction, gravity, hspeed, vspeed})
        s.WriteReal(v);
    // The box goes out as left, right, top, bottom, not in the declaration order left, top, right,
    // bottom; Read must use the same order.
    for (int32_t v : {bbox_left, bbox_right, bbox_top, bbox_bottom}) s.WriteInteger(v);
    s.WriteBoolean(visible);
    s.WriteBoolean(solid);
    s.WriteBoolean(persistent);
    s.WriteInteger(object_index);
    for (int32_t a : alarm) s.WriteInteger(a);
    s.WriteBoolean(destroyed);
    s.WriteBoolean(deactivated);
    s.WriteInteger(path_index);
    for (double v :
         {path_position, path_positionprevious, path_speed, path_scale, path_orientation})
        s.WriteReal(v);
    s.WriteInteger(path_endaction);
    s.WriteReal(pathOriginX);
    s.WriteReal(pathOriginY);
    s.WriteInteger(timeline_index);
    s.WriteReal(timeline_position);
    s.WriteReal(timeline_speed);
    s.WriteBoolean(timeline_running);
    s.WriteBoolean(timeline_loop);
    s.WriteString(creationCode);
    variables.WriteToStream(s);
}

bool CInstance::Read(CStream& s) {
    id = s.ReadInteger();
    sprite_index = s.ReadInteger();
    image_index = s.ReadReal();
    image_speed = s.ReadReal();
    image_xscale = s.ReadReal();
    image_yscale = s.ReadReal();
    image_angle = s.ReadReal();
    image_alpha = s.ReadReal();
    image_blend = s.ReadInteger();
    mask_index = s.ReadInteger();
    depth = s.ReadReal();
    for (double* v : {&x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed,
                      &friction, &gravity_direction, &gravity, &hspeed, &vspeed})
        *v = s.ReadReal();
    for (int32_t* v : {&bbox_left, &bbox_right, &bbox_top, &bbox_bottom}) *v = s.ReadInteger();
    visible = s.ReadBoolean();
    solid = s.ReadBoolean();
    persistent = s.ReadBoolean();
    object_index = s.ReadInteger();
    for (int32_t& a : alarm) a = s.ReadInteger();
    destroyed = s.ReadBoolean();
    deactivated = s.ReadBoolean();
    path_index = s.ReadInteger();
    for (double* v :
         {&path_position, &path_positionprevious, &path_speed, &path_scale, &path_orientation})
        *v = s.ReadReal();
    path_endaction = s.ReadInteger();
    pathOriginX = s.ReadReal();
    pathOriginY = s.ReadReal();
    timeline_index = s.ReadInteger();
    timeline_position = s.ReadReal();
    timeline_speed = s.ReadReal();
    timeline_running = s.ReadBoolean();
    timeline_loop = s.ReadBoolean();
    creationCode = s.ReadString();
    // The box is taken as saved, not recomputed. The grid is told before the variables are read,
    // and all other fields stay overwritten even when Read answers false.
    BoxMayHaveChanged();
    return variables.ReadFromStream(s);
}

} // namespace quarrow
