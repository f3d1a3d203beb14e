// Room transitions: the last image of the old room and the first of the new one are drawn
// into two surfaces at the room change and blended into each other over `transition_steps`
// frames, by one of the 21 built-in kinds or by a script (or extension function) that the
// game defined for a kind.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace quarrow {

inline constexpr int32_t kBuiltInTransitions = 21;
// Kinds a script can be defined for: 1 ... kMaxTransitionKind - 1.
inline constexpr int32_t kMaxTransitionKind = 1000000;

struct RCustomTransition {
    // The function id the name resolved to (script or extension function; a built-in
    // function's id is kept but never called).
    int32_t function = -1;
    std::string name;
};

struct RTransitionState {
    // Only defined kinds are kept: a map instead of arrays as long as the largest kind.
    std::map<int32_t, RCustomTransition> custom;
    // The kind remembered by the last prepare, and its two surfaces (-1: none prepared).
    int32_t kind = 0;
    int32_t oldSurface = -1, newSurface = -1;
    // Shows one frame of a transition; unset, Display_PresentFrame.
    std::function<void()> present;
};
// The current display state's (Graphics_State.h).
RTransitionState& Transitions();

// Stores the function `name` resolves to for the kind (1 <= kind < kMaxTransitionKind),
// replacing a built-in kind of that number; false when the kind is out of range or the name
// names no function.
bool Transition_Define(int32_t kind, const std::string& name);
// A built-in kind or a defined one.
bool Transition_Exists(int32_t kind);

// At room end: for an existing kind, the room is drawn into a new surface (pending room
// change hidden, so that draw events run) and a second surface becomes the target, which
// the new room's first drawing then lands in. Nothing when a surface cannot be made.
void Transition_Prepare(int32_t kind);
// At room start, after the new room was drawn: without a prepared transition the frame is
// presented; otherwise steps + 1 frames of the kind are presented (fraction 0 to 1) and the
// surfaces freed. The next scene is opened in both cases.
void Transition_Perform();
// One frame of `kind` at fraction f (0 ... 1) from surface `from` to surface `to`, drawn
// over the drawing region; `steps` is the transition's frame count (interlaced kinds).
void Transition_DrawFrame(int32_t kind, int32_t from, int32_t to, int32_t steps, double f);

} // namespace quarrow
