#include "runner/Runner_Functions.h"

#include "graphics/Function_Graphics.h"
#include "runner/Function_Resource.h"
#include "world/Function_Game.h"
#include "world/Path_Main.h"
#include "world/Run_Main.h"

namespace quarrow {

RFunctionFamilies Runner_FunctionFamilies() {
    RFunctionFamilies families = LanguageFunctions();
    families.insert(families.end(), {GameFunctions(), MotionFunctions(), RoomFunctions(),
                                     ResourceFunctions(), DrawFunctions(), ImageFunctions(),
                                     TextFunctions(), WindowFunctions(), TileFunctions()});
    return families;
}

} // namespace quarrow
