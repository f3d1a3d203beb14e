#include "graphics/Function_Graphics.h"

namespace quarrow {

std::span<const RFunctionImpl> WindowFunctions() {
    return {};
}

} // namespace quarrow
