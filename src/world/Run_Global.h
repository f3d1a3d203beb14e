// The world's state: the game being run, the run-time rooms and the current one, the pending
// room change, the instance id counter, the game-wide values behind the built-in variables,
// and the main loop's state, hooks, options and caches. Whoever runs a game (the runner, a
// test) makes one; while it lives it is the current world, reached through World(), and
// destroying it is the reset. The game's resource tables are reached through the accessors
// below, so that units need not see the whole game data.
#pragma once

#include "world/Collision_Sweep.h"
#include "world/IO_Main.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Potential.h"
#include "world/Object_Lists.h"
#include "world/Path_Class.h"
#include "world/Run_Hooks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarrow {

struct CGameData;
template <class T> class CResourceList;
class CObject;
class CSprite;
class CBackground;
class CSound;
class CFont;
class CPath;
class CTimeLine;
class CRoom;
class CTrigger;
class CRunRoom;
class CInstance;
class CCode;
class IInstanceHost;

// The pending room change, besides a room index.
constexpr int32_t kChangeNone = -1;
constexpr int32_t kChangeEndGame = -100;
constexpr int32_t kChangeRestart = -200;
constexpr int32_t kChangeLoad = -300;
constexpr int32_t kChangeAbort = -400;

struct RWorld {
    // A world with no game (scripts run on their own, tests of single functions).
    RWorld();
    // Makes `game` the game the world runs: the instance id counter starts from its last
    // instance id, the per-event object lists are built, the script engine's instance host,
    // the world's built-in variables and the error header's names are installed, and a fatal
    // error records the abort change. The built-in functions of the world are offered
    // separately (World_AddFunctions, before the registry is filled). Rooms are left empty.
    explicit RWorld(CGameData& game);
    // Frees every run-time room and uninstalls the instance host; the world that was current
    // before this one is current again.
    ~RWorld();
    RWorld(const RWorld&) = delete;
    RWorld& operator=(const RWorld&) = delete;

    CGameData* game = nullptr;

    // The table of run-time rooms, one slot per room resource (empty until first entered),
    // and the current one. `room` may also be a room that no slot holds (tests, tools).
    std::vector<std::unique_ptr<CRunRoom>> rooms;
    CRunRoom* room = nullptr;
    int32_t roomIndex = -1; // `room`

    int32_t pendingChange = kChangeNone;
    // Ids of instances created at run time: each takes this plus one. Never reset while the
    // game runs, also not by a restart.
    int32_t lastInstanceId = 100000;
    // Ids of tiles added at run time, likewise; never reused.
    int32_t lastTileId = 10000000;

    int32_t transitionKind = 0;
    int32_t transitionSteps = 80;
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100;
    int32_t cursorSprite = -1;
    bool showScore = true;
    bool showLives = false;
    bool showHealth = false;
    // Set once the game writes `show_score`: from then on the caption shows a score of 0 too.
    bool showScoreSet = false;
    std::string captionScore = "Score: ";
    std::string captionLives = "Lives: ";
    std::string captionHealth = "Health: ";
    int32_t fps = 0;
    int32_t viewCurrent = 0;
    bool secureMode = false;
    bool debugMode = false;
    bool automaticDraw = true;
    int64_t stepCount = 0;
    std::string tempDirectory;    // game form ("Z:\...")
    std::string programDirectory; // game form, without a trailing separator
    RInputState input;

    // ---- motion planning: grids live until destroyed, the settings for the whole game ----
    RGridTable gridTable;
    RPotentialSettings potential;

    // The current directory in game form; unset, the process's own, with drive Z: as root.
    std::function<std::string()> workingDirectory;
    // Milliseconds for `current_time`; unset, a monotonic clock.
    std::function<int64_t()> milliseconds;

    // ---- the main loop ----
    RLoopState loop;
    RRunHooks hooks;
    RRunOptions options;
    // Paces the loop when the options name no clock.
    CRealClock realClock;
    // Nesting of events now running, and the stack address where the outermost one began.
    int eventDepth = 0;
    uintptr_t eventStackBase = 0;

    // ---- caches of what the game's resources compute to ----
    RObjectCache objectCache;
    std::vector<RCurveCacheEntry> curves; // indexed like the paths
    // The compiled trigger conditions, indexed like the trigger table; null where a slot is
    // empty or not compiled.
    std::vector<std::unique_ptr<CCode>> triggerConditions;
    // The collision step's tables, kept so that each step reuses their memory.
    CCollisionSweep collisionSweep;

    // The current room's instances, the way the script engine reaches them.
    std::unique_ptr<IInstanceHost> host;
    // The resource tables of "no game", made on first use: always empty.
    struct REmptyTables;
    std::unique_ptr<REmptyTables> noGame;

  private:
    RWorld* previous_ = nullptr;
};

// The current world; there must be one.
RWorld& World();
// The current world, or null when there is none.
RWorld* CurrentWorld();

IInstanceHost& WorldHost();

// ---- the game's resources (null or empty when there is no game or no such resource) ----

// The resource tables; empty tables when there is no game.
CResourceList<CSprite>& GameSprites();
CResourceList<CBackground>& GameBackgrounds();
CResourceList<CSound>& GameSounds();
CResourceList<CFont>& GameFonts();
CResourceList<CPath>& GamePaths();
CResourceList<CTimeLine>& GameTimeLines();
CResourceList<CObject>& GameObjects();
CResourceList<CRoom>& GameRooms();

CObject* GameObject(int index);
int GameObjectCount();
const std::string& GameObjectName(int index);
const CSprite* GameSprite(int index);
const CBackground* GameBackground(int index);
CTimeLine* GameTimeLine(int index);
int GameTimeLineCount();
const std::string& GameTimeLineName(int index);
const CTrigger* GameTrigger(int index);
int GameTriggerCount();
bool GameRoomExists(int index);
const std::string& GameRoomName(int index);

// ---- room change requests: they only record the change, which the main loop performs ----

// Records the change to room r and sets `transition_kind`; a room that does not exist
// reports the fatal "Unexisting room number: " error and records the abort instead.
void Room_Goto(int32_t r, int32_t transition);
void Room_GotoPrevious(int32_t transition);
void Room_GotoNext(int32_t transition);
void Room_Restart(int32_t transition);
void Game_End();
void Game_Restart();
// The room before (after) r in the room order; -1 when r is the first (last) room or is not
// in the order.
int32_t Room_Previous(int32_t r);
int32_t Room_Next(int32_t r);

} // namespace quarrow
