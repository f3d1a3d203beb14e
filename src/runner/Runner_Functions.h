// The handler tables of every unit that implements built-in functions, in the order they are
// offered to a script state's registry: the language's own, then the world's, the resource
// functions' and the graphics'.
#pragma once

#include "script/Function_Table.h"

namespace quarrow {

RFunctionFamilies Runner_FunctionFamilies();

} // namespace quarrow
