// The built-in variables of the language, registered in their fixed order (their ids).
#pragma once

namespace quarrow {

class CScriptState;

// Registers the game-wide variables, then the instance variables, into a state's empty table
// (its constructor does). The argument slots, `argument_relative`, `error_occurred`,
// `error_last` and `quarrow_version` work here; the others get their getters and setters
// from the world through SetBuiltInAccess.
void RegisterBuiltInVariables(CScriptState& state);
// Does nothing when the current state's table is filled, as it always is; kept for the
// world's installation of its routines.
void RegisterBuiltInVariables();

} // namespace quarrow
