// CInstance, one live thing in a room made from an object: its fields and its own variables.
// The script engine only passes pointers to it and reaches it through IInstanceHost.
#pragma once

#include "script/Code_Host.h"
#include "script/Variable_Class.h"

#include <cstdint>
#include <string>

namespace quarrow {

class CObject;

class CInstance {
  public:
    static constexpr int kAlarmCount = 12;

    // The values of a new instance before its object, position and id are set.
    CInstance() = default;

    // Every field zero or empty: the temporary instance that constants, library code and
    // code run outside a room execute for.
    void ZeroFields();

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
    int32_t bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
    bool visible = true;
    bool solid = false;
    bool persistent = false;
    int32_t object_index = 0;
    const CObject* object = nullptr; // null when the object does not exist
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
