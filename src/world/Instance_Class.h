// CInstance, one live thing in a room made from an object: its fields, the operations that
// keep its derived values (motion components, bounding box) consistent, and its stream form.
// The script engine only passes pointers to it and reaches it through IInstanceHost.
#pragma once

#include "script/Code_Host.h"
#include "script/Variable_Class.h"

#include <cstdint>
#include <string>

namespace quarrow {

class CCollisionGrid;
class CObject;
class CSprite;
class CStream;

// Where a room keeps an instance: its place in the active list and in its object's exact list,
// and the collision grid that holds its box (with the grid's slot for it). It belongs to the
// instance's place, not to its fields: copying an instance never copies it.
struct RRoomLink {
    CCollisionGrid* grid = nullptr;
    int32_t slot = -1;
    int32_t order = -1;
    int32_t exactIndex = -1;

    RRoomLink() = default;
    RRoomLink(const RRoomLink&) {}
    RRoomLink& operator=(const RRoomLink&) { return *this; }
};

class CInstance {
  public:
    static constexpr int kAlarmCount = 12;
    // The bounding box of an instance without sprite and mask: far outside any room.
    static constexpr int32_t kNoBox = -100000;

    // The values of a new instance before its object, position and id are set.
    CInstance() = default;

    // Every field zero or empty: the temporary instance that constants, library code and
    // code run outside a room execute for.
    void ZeroFields();

    // A new instance of `object` at (x, y) with the given id: every field at its initial
    // value, sprite, mask, depth and flags from the object, the bounding box computed.
    void Create(double x, double y, int32_t id, int32_t object);

    // The object named by `object_index`; null when it does not exist. Looked up on every
    // call, so an object deleted at run time is never reached through a stale reference.
    CObject* Object() const;

    void SetObject(int32_t object);
    void SetSprite(int32_t sprite);
    void SetMask(int32_t mask);
    // Each of these stores only a changed value (and then recomputes what depends on it).
    void SetPosition(double nx, double ny);
    void SetXScale(double v);
    void SetYScale(double v);
    void SetAngle(double v);
    void SetSpeed(double v);
    void SetDirection(double d);
    void SetHspeed(double h);
    void SetVspeed(double v);
    void AddMotion(double dir, double len);
    // hspeed and vspeed from speed and direction, and the reverse.
    void UpdateComponents();
    void UpdatePolar();

    // Alarm i for 0 <= i <= 11; other indices read -1 and are not written.
    int32_t GetAlarm(int i) const;
    void SetAlarm(int i, int32_t v);
    // Clamped to [0, 1].
    void SetPathPosition(double p);
    void SetPathPositionPrevious(double p);

    // Image count of the sprite `sprite_index` names, 0 when it does not exist.
    int32_t ImageCount() const;
    // The sprite whose mask collides: `mask_index` when it is at least 0, else
    // `sprite_index`; null when that sprite does not exist.
    const CSprite* MaskSprite() const;
    // Whether the sprite or the mask index names an existing sprite: the instance then
    // occupies its bounding box, otherwise only its position.
    bool HasShape() const;
    // Recomputes the bounding box and tells the room's collision grid when it changed.
    void ComputeBoundingBox();

    // Copies every field of source, its id, flags and variables included.
    void Assign(const CInstance& source);

    // Every field in declaration order, the bounding box as left, right, top, bottom, the
    // variables last. Read answers false when the variables' version differs; a read past the
    // end throws StreamError.
    void Write(CStream& s) const;
    bool Read(CStream& s);

    int32_t id = 0;
    int32_t sprite_index = -1;
    double image_index = 0;
    double image_speed = 1;
    double image_xscale = 1;
    double image_yscale = 1;
    double image_angle = 0;
    double image_alpha = 1;
    int32_t image_blend = 16777215;
    int32_t mask_index = -1;
    double depth = 0;
    double x = 0, y = 0;
    double xstart = 0, ystart = 0;
    double xprevious = 0, yprevious = 0;
    double direction = 0;
    double speed = 0;
    double friction = 0;
    double gravity_direction = 270;
    double gravity = 0;
    double hspeed = 0, vspeed = 0;
    int32_t bbox_left = kNoBox, bbox_top = kNoBox, bbox_right = kNoBox, bbox_bottom = kNoBox;
    bool visible = true;
    bool solid = false;
    bool persistent = false;
    int32_t object_index = 0;
    int32_t alarm[kAlarmCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    CVariableList variables;
    bool destroyed = false;
    bool deactivated = false;
    int32_t path_index = -1;
    double path_position = 0;
    double path_positionprevious = 0;
    double path_speed = 0;
    double path_scale = 1;
    double path_orientation = 0;
    int32_t path_endaction = 0;
    double pathOriginX = 0, pathOriginY = 0;
    int32_t timeline_index = -1;
    double timeline_position = 0;
    double timeline_speed = 1;
    bool timeline_running = false;
    bool timeline_loop = false;
    std::string creationCode;

    RRoomLink roomLink;

  private:
    void ComputeBox();
    void BoxMayHaveChanged();
};

// The host for code that runs outside any room (`--run-script`): one instance that no list
// holds, so `with (all)` and object or id lookups find nothing. The world's room host replaces
// it once rooms run; nothing else in the engine depends on this class.
class CSingleInstanceHost : public IInstanceHost {
  public:
    CInstance& Instance() { return instance_; }

    CVariableList& Variables(CInstance* inst) override { return inst->variables; }
    bool IsDestroyed(CInstance* inst) override { return inst->destroyed; }
    int ActiveCount() override { return 0; }
    CInstance* ActiveAt(int) override { return nullptr; }
    CInstance* FindInstance(int) override { return nullptr; }
    int FamilyCount(int) override { return 0; }
    CInstance* FamilyAt(int, int) override { return nullptr; }

  private:
    CInstance instance_;
};

} // namespace quarrow
