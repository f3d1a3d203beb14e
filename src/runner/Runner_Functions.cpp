/*
 * Builds the full list of built-in function tables for the runner. It starts from the language's
 * own families and appends the world, resource, sound, graphics, action, particle, interaction,
 * file, data-structure and form tables in one fixed sequence. Each entry pairs a group label with
 * the table its unit returns, and several tables share a label. Nothing is cached, so every call
 * rebuilds the list.
 */
#include "runner/Runner_Functions.h"

#include "forms/Function_Forms.h"
#include "graphics/Function_Graphics.h"
#include "runner/Function_Resource.h"
#include "runner/Runner_SaveGame.h"
#include "sound/Function_Sound.h"
#include "system/Function_Data_Structures.h"
#include "system/Function_File.h"
#include "world/Function_Action.h"
#include "world/Function_Game.h"
#include "world/IO_Main.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Potential.h"
#include "world/Path_Main.h"
#include "world/Run_Main.h"

namespace quarrow {

// Returns a fresh list on each call, so every XxxFunctions() factory below runs again each time.
RFunctionFamilies Runner_FunctionFamilies() {
    // The language families come first, and everything appended below follows them.
    RFunctionFamilies families = LanguageFunctions();
    // The label names a group, not a single table: "Function_Game", "Function_Action" and others
    // repeat across entries. The braced list is inserted as-is, so its order is the order the
    // tables follow the language families.
    families.insert(families.end(), {{"Function_Game", GameFunctions()},
                                     {"Function_Game", MotionFunctions()},
                                     {"Function_Game", RoomFunctions()},
                                     {"Function_Game", GridFunctions()},
                                     {"Function_Game", PlannerFunctions()},
                                     {"Function_Game", GridDrawFunctions()},
                                     {"Function_Game", SaveGameFunctions()},
                                     {"Function_Resource", ResourceFunctions()},
                                     {"Function_Resource", ImageResourceFunctions()},
                                     {"Function_Resource", SoundResourceFunctions()},
                                     {"Function_Sound", SoundFunctions()},
                                     {"Function_Action", SoundActionFunctions()},
                                     {"Function_Graphics", DrawFunctions()},
                                     {"Function_Graphics", ImageFunctions()},
                                     {"Function_Graphics", TextFunctions()},
                                     {"Function_Graphics", WindowFunctions()},
                                     {"Function_Misc", WindowMiscFunctions()},
                                     {"Function_Graphics", TileFunctions()},
                                     {"Function_3D", D3DFunctions()},
                                     {"Function_Graphics", SurfaceFunctions()},
                                     {"Function_Game", TransitionFunctions()},
                                     {"Function_Action", ActionFunctions()},
                                     {"Function_Action", ActionDrawFunctions()},
                                     {"Function_Particles", ParticleFunctions()},
                                     {"Function_Action", ParticleActionFunctions()},
                                     {"Function_Action", ImageResourceActionFunctions()},
                                     {"Function_Action", SaveGameActionFunctions()},
                                     {"Function_Interaction", InteractionFunctions()},
                                     {"Function_File", FileFunctions()},
                                     {"Function_File", SettingsFunctions()},
                                     {"Function_File", ProgramFunctions()},
                                     {"Function_Data_Structures", DataStructureFunctions()},
                                     {"Function_Interaction", FormFunctions()},
                                     {"Function_Misc", FormMiscFunctions()},
                                     {"Function_Action", FormActionFunctions()}});
    // Returned by value; the caller owns the list.
    return families;
}

} // namespace quarrow
