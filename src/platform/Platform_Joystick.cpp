/*
 * Two joystick sources behind one interface. The event-fed kind keeps one state per joystick that
 * only Apply changes, through ApplyEvent, and Read hands back a copy of it. The SDL kind opens up
 * to two devices when it is built and samples them on every Read. Its Poll compares each fresh
 * sample with the last one it reported and turns the differences into the same event kinds the fed
 * kind applies, so events taken from Poll can later drive Apply.
 */
#include "platform/Platform_Joystick.h"

#include <SDL.h>

#include <algorithm>

namespace quarrow::platform {

namespace {

// Field b is the axis index (0..5), the button number (1..32) or the hat angle, and c is an axis
// position, so a c of 70000 stores 65535; an index out of range leaves the state unchanged.
void ApplyEvent(RJoystickState& j, const RInputEvent& e) {
    switch (e.kind) {
    case EInputEvent::JoystickAxis:
        if (e.b >= 0 && e.b < 6) j.axis[size_t(e.b)] = std::clamp(e.c, 0, 65535);
        break;
    case EInputEvent::JoystickButton:
        if (e.b >= 1 && e.b <= 32) j.pressed |= 1u << (e.b - 1);
        break;
    case EInputEvent::JoystickRelease:
        if (e.b >= 1 && e.b <= 32) j.pressed &= ~(1u << (e.b - 1));
        break;
    case EInputEvent::JoystickPov:
        // Any negative angle centres the hat, and other angles wrap, so 450 becomes 90.
        j.pov = e.b < 0 ? -1 : e.b % 360;
        break;
    default:
        break;
    }
}

class FedJoysticks final : public Joysticks {
  public:
    // Bit i of present makes joystick i+1 readable at once, while the others stay unreadable until
    // an event names them; each one claims the full 6 axes, 32 buttons and a hat.
    explicit FedJoysticks(uint32_t present) {
        for (size_t i = 0; i < 2; ++i) {
            present_[i] = (present >> i) & 1u;
            state_[i].name = "Joystick " + std::to_string(i + 1);
            state_[i].axes = 6;
            state_[i].buttons = 32;
            state_[i].hasPov = true;
        }
    }
    bool Read(int32_t index, RJoystickState& out) override {
        if (index < 0 || index > 1 || !present_[size_t(index)]) return false;
        out = state_[size_t(index)];
        return true;
    }
    void Apply(const RInputEvent& e) override {
        if (e.a < 1 || e.a > 2) return;
        // Any event naming joystick 1 or 2 makes it present, even a kind that ApplyEvent ignores.
        present_[size_t(e.a - 1)] = true;
        ApplyEvent(state_[size_t(e.a - 1)], e);
    }

  private:
    std::array<bool, 2> present_{};
    std::array<RJoystickState, 2> state_{};
};

class SdlJoysticks final : public Joysticks {
  public:
    SdlJoysticks() {
        started_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        if (!started_) return;
        // The positions are read when asked, not through events.
        SDL_JoystickEventState(SDL_IGNORE);
        // Devices after the second are never opened, and an open_ slot left null reads as no
        // joystick.
        for (int i = 0, n = SDL_NumJoysticks(); i < n && i < 2; ++i)
            open_[size_t(i)] = SDL_JoystickOpen(i);
    }
    ~SdlJoysticks() override {
        for (SDL_Joystick* j : open_)
            if (j) SDL_JoystickClose(j);
        if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool Read(int32_t index, RJoystickState& out) override {
        if (index < 0 || index > 1) return false;
        SDL_Joystick* j = open_[size_t(index)];
        if (!j || !SDL_JoystickGetAttached(j)) return false;
        // Refreshes SDL's cached positions, which is needed because joystick events are ignored.
        SDL_JoystickUpdate();
        out = RJoystickState{};
        const char* name = SDL_JoystickName(j);
        out.name = std::string(name ? name : "").substr(0, 32);
        out.axes = std::min(SDL_JoystickNumAxes(j), 6);
        out.buttons = std::min(SDL_JoystickNumButtons(j), 32);
        out.hasPov = SDL_JoystickNumHats(j) > 0;
        // SDL's -32768..32767 is shifted onto 0..65535, so -32768 reads as 0.
        for (int a = 0; a < out.axes; ++a)
            out.axis[size_t(a)] = int32_t(SDL_JoystickGetAxis(j, a)) + 32768;
        for (int b = 0; b < out.buttons; ++b)
            if (SDL_JoystickGetButton(j, b)) out.pressed |= 1u << b;
        if (out.hasPov) out.pov = PovDegrees(SDL_JoystickGetHat(j, 0));
        return true;
    }
    void Poll(const std::function<void(const RInputEvent&)>& changed) override {
        for (int32_t i = 0; i < 2; ++i) {
            RJoystickState now;
            if (!Read(i, now)) continue;
            RJoystickState& was = last_[size_t(i)];
            if (!seen_[size_t(i)]) {
                // A record starts every joystick centred.
                was = RJoystickState{};
                seen_[size_t(i)] = true;
            }
            // All six slots are compared, and slots past out.axes keep the default from the reset
            // above, so they never differ.
            for (int32_t a = 0; a < 6; ++a)
                if (now.axis[size_t(a)] != was.axis[size_t(a)])
                    changed({EInputEvent::JoystickAxis, i + 1, a, now.axis[size_t(a)], {}});
            for (int32_t b = 0; b < 32; ++b) {
                const bool d = (now.pressed >> b) & 1u, w = (was.pressed >> b) & 1u;
                if (d == w) continue;
                const EInputEvent kind =
                    d ? EInputEvent::JoystickButton : EInputEvent::JoystickRelease;
                // Bit b is button b+1, so when pressed goes from 0b101 to 0b100 this reports a
                // JoystickRelease for button 1.
                changed({kind, i + 1, b + 1, 0, {}});
            }
            if (now.pov != was.pov) changed({EInputEvent::JoystickPov, i + 1, now.pov, 0, {}});
            // A joystick that fails Read keeps its last record, so after it comes back only the
            // differences from that record are reported.
            was = now;
        }
    }

  private:
    static int32_t PovDegrees(uint8_t hat) {
        switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 45;
        case SDL_HAT_RIGHT:
            return 90;
        case SDL_HAT_RIGHTDOWN:
            return 135;
        case SDL_HAT_DOWN:
            return 180;
        case SDL_HAT_LEFTDOWN:
            return 225;
        case SDL_HAT_LEFT:
            return 270;
        case SDL_HAT_LEFTUP:
            return 315;
        default:
            // The centred position and any value not listed above read as -1.
            return -1;
        }
    }

    bool started_ = false;
    std::array<SDL_Joystick*, 2> open_{};
    std::array<RJoystickState, 2> last_{};
    std::array<bool, 2> seen_{};
};

} // namespace

std::unique_ptr<Joysticks> CreateSdlJoysticks() {
    return std::make_unique<SdlJoysticks>();
}

std::unique_ptr<Joysticks> CreateFedJoysticks(uint32_t present) {
    return std::make_unique<FedJoysticks>(present);
}

} // namespace quarrow::platform
