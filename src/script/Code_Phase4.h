// Fourth compile phase: marks `var` locals, fixes constant instances and folds constant
// operations.
#pragma once

#include "script/Code_Main.h"

namespace quarrow {

// False after recording the first error (a folded operation that fails is a compile error).
bool CheckAndFold(const CCode& code, CNode& root);

} // namespace quarrow
