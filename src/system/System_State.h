// The state of the system functions in one object: what the game's files, settings store and
// data structures keep between calls. Its user makes one (the runner for each game run,
// --run-script, a test for itself); while it lives it is the current one, which the functions
// of this folder work on, and destroying it is the reset. Each subsystem of this folder keeps
// its state in one member of its own.
#pragma once

#include "system/File_State.h"
#include "system/Function_Data_Structures.h"

namespace quarrow {

class CSystem {
  public:
    // Becomes the current one until it is destroyed; the one current before comes back then.
    CSystem();
    ~CSystem();
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    RFileState files;
    RDataStructures dataStructures;

  private:
    CSystem* previous_;
};

// The current system state. There must be one: the runner makes it before any code runs.
CSystem& System();
// Null while none exists.
CSystem* CurrentSystem();

} // namespace quarrow
