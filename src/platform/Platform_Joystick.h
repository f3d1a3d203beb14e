// Joysticks as the desktop reports them: up to two, each with its name, axes, buttons and
// point-of-view hat, positions on the 0..65535 scale (32767 centred). Two implementations:
// SDL's joystick interface, and joysticks fed by input events (an input script), which exist
// only when named.
#pragma once

#include "platform/Platform_Window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quarrow::platform {

struct RJoystickState {
    std::string name;
    int32_t axes = 0;
    int32_t buttons = 0;
    bool hasPov = false;
    // x, y, z, r, u, v
    std::array<int32_t, 6> axis{32767, 32767, 32767, 32767, 32767, 32767};
    uint32_t pressed = 0; // bit b-1 for button b
    int32_t pov = -1;     // degrees clockwise from up; -1 centred
};

class Joysticks {
  public:
    virtual ~Joysticks() = default;
    // Joystick 0 or 1; false when there is none to read.
    virtual bool Read(int32_t index, RJoystickState& out) = 0;
    // A joystick event (joystick ids 1 and 2), for joysticks fed by events.
    virtual void Apply(const RInputEvent&) {}
    // Reports what changed since the last poll as joystick events, so that a record can
    // replay it.
    virtual void Poll(const std::function<void(const RInputEvent&)>&) {}
};

// The first two joysticks SDL finds; none when SDL's joystick interface cannot start.
std::unique_ptr<Joysticks> CreateSdlJoysticks();
// Joysticks fed by events: those whose bit is set in `present` (bit 0: joystick 1) exist
// from the start, centred with no button down.
std::unique_ptr<Joysticks> CreateFedJoysticks(uint32_t present);

} // namespace quarrow::platform
