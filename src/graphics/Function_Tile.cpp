#include "graphics/Function_Graphics.h"

namespace quarrow {

std::span<const RFunctionImpl> TileFunctions() {
    return {};
}

} // namespace quarrow
