// Human-readable descriptions of events, for error messages and the debug window.
#pragma once

#include <cstdint>
#include <string>

namespace quarrow {

// "Create Event", "Alarm Event for alarm 3", "Collision Event with object obj_wall", ...;
// "<Unknown Event>" for a type outside 0 to 11.
std::string Event_Name(int32_t type, int32_t number);
// The names the descriptions use: "<Enter>", "A-key", "F1", ... ("<unknown>" when none).
std::string Event_KeyName(int32_t key);
std::string Event_MouseName(int32_t number);
std::string Event_OtherName(int32_t number);

} // namespace quarrow
