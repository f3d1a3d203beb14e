#include "graphics/Function_Graphics.h"

namespace quarrow {

std::span<const RFunctionImpl> ImageFunctions() {
    return {};
}

} // namespace quarrow
