#include "graphics/Function_Graphics.h"

namespace quarrow {

std::span<const RFunctionImpl> DrawFunctions() {
    return {};
}

} // namespace quarrow
