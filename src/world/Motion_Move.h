// What moves and searches with collisions in the current room: the collision searches by
// point, rectangle, circle, ellipse and line, the place tests (the caller moved to a place,
// tested and moved back), the shared movement operations (to contact, outside, bouncing,
// snapping, towards a point, to a random free place, wrapping), distances, the nearest and
// furthest instance, and the region selection of deactivation. Searches name instances by
// `all`, an object (with its descendants) or an id, skip destroyed ones and answer the first
// hit in list order; the room's grid narrows the candidates unless the world asks for the
// plain walk.
#pragma once

#include <cstdint>

namespace quarrow {

class CInstance;

// ---- searches (null when nothing is found; `notMe` is skipped, may be null) ----

CInstance* Collision_Point(double x, double y, int32_t obj, bool precise, const CInstance* notMe);
CInstance* Collision_Rectangle(double x1, double y1, double x2, double y2, int32_t obj,
                               bool precise, const CInstance* notMe);
// The ellipse test on the square around the circle.
CInstance* Collision_Circle(double x, double y, double r, int32_t obj, bool precise,
                            const CInstance* notMe);
CInstance* Collision_Ellipse(double x1, double y1, double x2, double y2, int32_t obj, bool precise,
                             const CInstance* notMe);
CInstance* Collision_Line(double x1, double y1, double x2, double y2, int32_t obj, bool precise,
                          const CInstance* notMe);
// The first instance named by obj whose precise point test at (x, y) succeeds.
CInstance* Instance_Position(double x, double y, int32_t obj);

// ---- place tests: the instance is moved to (x, y), tested precisely and moved back ----

// No solid instance collides.
bool Place_Free(CInstance& inst, double x, double y);
// No instance at all collides.
bool Place_Empty(CInstance& inst, double x, double y);
// Place_Empty when `all`, else Place_Free.
bool Place_Test(CInstance& inst, bool all, double x, double y);
// The first instance named by obj (the caller excluded) colliding with the caller placed at
// (x, y); null when none.
CInstance* Place_Instance(CInstance& inst, double x, double y, int32_t obj);
bool Place_Meeting(CInstance& inst, double x, double y, int32_t obj);

// ---- movement ----

// Whole steps of length 1 in direction `dir`, at most round(maxdist) (1000 when maxdist is 0 or
// less), while the next place is free; nothing when the current place is not.
void Move_Contact(CInstance& inst, bool all, double dir, double maxdist);
// Steps of length 1 in direction `dir` until the place is free, at most as many as above;
// nothing when the current place is free.
void Move_Outside(CInstance& inst, bool all, double dir, double maxdist);
// Bounces against solid (or, with `all`, any) instances: the simple bounce negates the
// blocked speed components, the advanced one searches the free directions either side.
void Move_Bounce(CInstance& inst, bool advanced, bool all);
// Each coordinate whose snap is above 0 becomes the nearest multiple of it.
void Move_Snap(CInstance& inst, double hsnap, double vsnap);
// Whether each coordinate whose snap is above 0 lies within 0.001 of a multiple of it.
bool Place_Snapped(const CInstance& inst, double hsnap, double vsnap);
// Direction towards (x, y), speed sp.
void Move_TowardsPoint(CInstance& inst, double x, double y, double sp);
// Up to 100 random places inside the room (the box kept inside), snapped; the first one free
// of solid instances is taken.
void Move_Random(CInstance& inst, double hsnap, double vsnap);
// Wraps the position across the room edges, `margin` pixels beyond them.
void Move_WrapMargin(CInstance& inst, bool hor, bool vert, double margin);

// ---- distances and nearness ----

// From the instance's box to a point; 0 inside.
double Distance_BoxToPoint(const CInstance& inst, double x, double y);
// The smallest box-to-box distance to the instances named by obj (`other` is `other`);
// 1000000 when there is none.
double Distance_ToObject(const CInstance& inst, CInstance* other, int32_t obj);
// By position, over `all` or an object's instances; null for ids and when nothing is near
// enough (nearest) or found.
CInstance* Instance_Nearest(double x, double y, int32_t obj);
CInstance* Instance_Furthest(double x, double y, int32_t obj);

// Whether deactivation or activation by region selects the instance: an instance touching or
// inside the region is selected when `inside`, one wholly outside it otherwise (by its box, or
// its position when it has neither sprite nor mask).
bool Region_Select(const CInstance& inst, double left, double top, double width, double height,
                   bool inside);

} // namespace quarrow
