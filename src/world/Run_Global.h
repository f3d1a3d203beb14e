// The world's global state: the game being run, the run-time rooms and the current one, the
// pending room change, the instance id counter and the game-wide values behind the built-in
// variables. There is one of it, reached through World(). The game's resource tables are
// reached through the accessors below, so that units need not see the whole game data.
#pragma once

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

// The pending room change, besides a room index.
constexpr int32_t kChangeNone = -1;
constexpr int32_t kChangeEndGame = -100;
constexpr int32_t kChangeRestart = -200;
constexpr int32_t kChangeLoad = -300;
constexpr int32_t kChangeAbort = -400;

// Keyboard and mouse values that the built-in variables read and write. The input handlers
// keep them current; the setters apply the ranges the handlers use.
struct RInputValues {
    int32_t keyboardKey = 0;
    int32_t keyboardLastKey = 0;
    std::string keyboardLastChar;
    std::string keyboardString;
    int32_t mouseButton = 0;
    int32_t mouseLastButton = 0;
    int32_t mouseX = 0; // in room coordinates
    int32_t mouseY = 0;
};

struct RWorld {
    RWorld();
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
    RInputValues input;

    // The current directory in game form; unset, the process's own, with drive Z: as root.
    std::function<std::string()> workingDirectory;
    // Milliseconds for `current_time`; unset, a monotonic clock.
    std::function<int64_t()> milliseconds;
};

RWorld& World();

// Makes `game` the game the world runs: the instance id counter starts from its last
// instance id, the per-event object lists are built, the script engine's instance host, the
// world's built-in variables and the error header's names are installed, and a fatal error
// records the abort change, all in the current script state (whose creator gave its registry
// the world's built-in functions). Rooms are left empty.
void World_Init(CGameData& game);
// Frees every run-time room, forgets the game and uninstalls the instance host; the game-wide
// values go back to their start values.
void World_Shutdown();

// The current room's instances, the way the script engine reaches them.
class IInstanceHost;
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

// `lives` and `health` with their events: when the old value was above 0 and the new one is
// 0 or less, "No More Lives" (other 6) or "No More Health" (other 9) runs for all instances.
void Run_SetLives(int32_t value);
void Run_SetHealth(double value);

} // namespace quarrow
