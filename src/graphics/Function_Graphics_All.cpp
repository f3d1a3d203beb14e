/*
 * Adds the drawing, image, text, window and tile function lists to the registry. A static flag is
 * set only after all of them succeed, so a failed call can be retried, and later calls return true
 * at once.
 */
#include "graphics/Function_Graphics.h"

namespace quarrow {

bool Graphics_AddFunctions(std::string* error) {
    static bool offered = false;
    if (offered) return true;
    for (auto list :
         {DrawFunctions(), ImageFunctions(), TextFunctions(), WindowFunctions(), TileFunctions()})
        if (!AddFunctionImplementations(list, error)) return false;
    offered = true;
    return true;
}

} // namespace quarrow
