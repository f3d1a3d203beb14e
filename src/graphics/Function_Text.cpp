#include "graphics/Function_Graphics.h"

namespace quarrow {

std::span<const RFunctionImpl> TextFunctions() {
    return {};
}

} // namespace quarrow
