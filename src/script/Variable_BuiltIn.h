// The built-in variables of the language, registered in their fixed order (their ids).
#pragma once

namespace quarrow {

// Registers the game-wide variables, then the instance variables, once. The argument slots,
// `argument_relative`, `error_occurred`, `error_last` and `quarrow_version` work here; the
// others get their getters and setters from the world through SetBuiltInAccess.
void RegisterBuiltInVariables();

} // namespace quarrow
