// The world's side of the built-in variables: the getters and setters of the game-wide and
// instance variables, with their read-only rules and side effects.
#pragma once

namespace quarrow {

// Registers the built-in variable names when that has not happened yet and gives every
// variable the world serves its routines. Safe to call more than once.
void Variables_InstallWorld();

} // namespace quarrow
