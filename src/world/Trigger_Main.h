// The game's triggers at run time: their conditions compiled at preparation and tested at
// their moment of every step for the instances whose objects handle them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

// Compiles every existing trigger's condition in index order. The first failure shows
// "COMPILATION ERROR in condition of trigger " + name as a fatal error and answers false; the
// later triggers stay uncompiled.
bool Trigger_CompileAll();
// Frees the compiled conditions.
void Trigger_Clear();

// The trigger's name, "<Deleted>" when there is no trigger `index`.
std::string Trigger_Name(int32_t index);
// The first existing trigger whose constant name is `name` exactly; -1 when none.
int32_t Trigger_FindConstant(std::string_view name);

// Tests the triggers of moment m (0 normal, 1 begin, 2 end step) for every instance of the
// objects that handle them and runs the trigger event where the condition holds.
void Trigger_Run(int32_t moment);

} // namespace quarrow
