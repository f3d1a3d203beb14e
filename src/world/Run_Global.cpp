#include "world/Run_Global.h"

#include "data/Game_Data.h"
#include "script/Code_Error.h"
#include "script/Code_Host.h"
#include "world/Event_Action.h"
#include "world/Event_Name.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace quarrow {

namespace {

std::unique_ptr<RWorld> g_world;

// The script engine's view of the current room.
class CWorldHost final : public IInstanceHost {
  public:
    CVariableList& Variables(CInstance* inst) override { return inst->variables; }
    bool IsDestroyed(CInstance* inst) override { return inst->destroyed; }
    int ActiveCount() override {
        const CRunRoom* r = World().room;
        return r ? r->ActiveCount() : 0;
    }
    CInstance* ActiveAt(int i) override {
        const CRunRoom* r = World().room;
        return r ? r->ActiveAt(i) : nullptr;
    }
    CInstance* FindInstance(int id) override {
        const CRunRoom* r = World().room;
        return r ? r->FindInstance(id) : nullptr;
    }
    int FamilyCount(int object) override {
        const CRunRoom* r = World().room;
        return r ? r->FamilyCount(object) : 0;
    }
    CInstance* FamilyAt(int object, int i) override {
        const CRunRoom* r = World().room;
        return r ? r->FamilyAt(object, i) : nullptr;
    }
};

CWorldHost g_host;

const std::string& Undefined() {
    static const std::string s = kUndefinedName;
    return s;
}

int RoomOrderPosition(int32_t r) {
    const CGameData* g = World().game;
    if (!g) return -1;
    auto it = std::find(g->roomOrder.begin(), g->roomOrder.end(), r);
    return it == g->roomOrder.end() ? -1 : int(it - g->roomOrder.begin());
}

void FatalRoomRequest(const std::string& message) {
    ReportRuntimeError(message, true);
    World().pendingChange = kChangeAbort;
}

// A later request replaces an earlier one, but never the stop after a fatal error: the game
// must end then, whatever the code that is still running asks for.
bool MayRequest() {
    return World().pendingChange != kChangeAbort;
}

} // namespace

RWorld::RWorld() = default;
RWorld::~RWorld() = default;

RWorld& World() {
    if (!g_world) g_world = std::make_unique<RWorld>();
    return *g_world;
}

IInstanceHost& WorldHost() {
    return g_host;
}

void World_Init(CGameData& game) {
    World_Shutdown();
    RWorld& w = World();
    w.game = &game;
    w.lastInstanceId = game.lastInstanceId;
    w.lastTileId = game.lastTileId;
    w.debugMode = game.debug;
    ObjectLists_Rebuild();
    Variables_InstallWorld();
    SetInstanceHost(&g_host);
    RErrorContext& c = ErrorContext();
    c.eventDescription = [](int type, int number) { return Event_Name(type, number); };
    c.objectName = [](int object) { return GameObjectName(object); };
    c.timeLineName = [](int timeLine) { return GameTimeLineName(timeLine); };
    ErrorHooks().onFatal = [] { World().pendingChange = kChangeAbort; };
}

void World_Shutdown() {
    if (InstanceHost() == &g_host) SetInstanceHost(nullptr);
    if (g_world) {
        // Rooms go first: their instances may still be reached while they are freed.
        g_world->room = nullptr;
        g_world->rooms.clear();
    }
    g_world = std::make_unique<RWorld>();
}

// ---- resources ----

namespace {

// The tables of "no game": always empty.
struct REmptyTables {
    CResourceList<CSprite> sprites{"sprite"};
    CResourceList<CBackground> backgrounds{"background"};
    CResourceList<CSound> sounds{"sound"};
    CResourceList<CFont> fonts{"font"};
    CResourceList<CPath> paths{"path"};
    CResourceList<CTimeLine> timelines{"timeline"};
    CResourceList<CObject> objects{"object"};
    CResourceList<CRoom> rooms{"room"};
};

template <class T>
CResourceList<T>& Table(CResourceList<T> CGameData::*table, CResourceList<T> REmptyTables::*empty) {
    static REmptyTables none;
    CGameData* g = World().game;
    if (g) return g->*table;
    (none.*empty).Clear();
    return none.*empty;
}

} // namespace

CResourceList<CSprite>& GameSprites() {
    return Table(&CGameData::sprites, &REmptyTables::sprites);
}
CResourceList<CBackground>& GameBackgrounds() {
    return Table(&CGameData::backgrounds, &REmptyTables::backgrounds);
}
CResourceList<CSound>& GameSounds() {
    return Table(&CGameData::sounds, &REmptyTables::sounds);
}
CResourceList<CFont>& GameFonts() {
    return Table(&CGameData::fonts, &REmptyTables::fonts);
}
CResourceList<CPath>& GamePaths() {
    return Table(&CGameData::paths, &REmptyTables::paths);
}
CResourceList<CTimeLine>& GameTimeLines() {
    return Table(&CGameData::timelines, &REmptyTables::timelines);
}
CResourceList<CObject>& GameObjects() {
    return Table(&CGameData::objects, &REmptyTables::objects);
}
CResourceList<CRoom>& GameRooms() {
    return Table(&CGameData::rooms, &REmptyTables::rooms);
}

CObject* GameObject(int index) {
    const CGameData* g = World().game;
    return g ? g->objects.Get(index) : nullptr;
}
int GameObjectCount() {
    const CGameData* g = World().game;
    return g ? g->objects.Count() : 0;
}
const std::string& GameObjectName(int index) {
    const CGameData* g = World().game;
    return g ? g->objects.Name(index) : Undefined();
}
const CSprite* GameSprite(int index) {
    const CGameData* g = World().game;
    return g ? g->sprites.Get(index) : nullptr;
}
const CBackground* GameBackground(int index) {
    const CGameData* g = World().game;
    return g ? g->backgrounds.Get(index) : nullptr;
}
CTimeLine* GameTimeLine(int index) {
    const CGameData* g = World().game;
    return g ? g->timelines.Get(index) : nullptr;
}
int GameTimeLineCount() {
    const CGameData* g = World().game;
    return g ? g->timelines.Count() : 0;
}
const std::string& GameTimeLineName(int index) {
    const CGameData* g = World().game;
    return g ? g->timelines.Name(index) : Undefined();
}
const CTrigger* GameTrigger(int index) {
    const CGameData* g = World().game;
    if (!g || index < 0 || size_t(index) >= g->triggers.size()) return nullptr;
    return g->triggers[size_t(index)].get();
}
int GameTriggerCount() {
    const CGameData* g = World().game;
    return g ? int(g->triggers.size()) : 0;
}
bool GameRoomExists(int index) {
    const CGameData* g = World().game;
    return g && g->rooms.Exists(index);
}
const std::string& GameRoomName(int index) {
    const CGameData* g = World().game;
    return g ? g->rooms.Name(index) : Undefined();
}

// ---- room change requests ----

void Room_Goto(int32_t r, int32_t transition) {
    if (!MayRequest()) return;
    if (!GameRoomExists(r)) {
        FatalRoomRequest("Unexisting room number: " + std::to_string(r));
        return;
    }
    World().pendingChange = r;
    World().transitionKind = transition;
}

void Room_GotoPrevious(int32_t transition) {
    if (!MayRequest()) return;
    const int32_t r = Room_Previous(World().roomIndex);
    if (r < 0) {
        FatalRoomRequest("Moving to previous room before the first room.");
        return;
    }
    Room_Goto(r, transition);
}

void Room_GotoNext(int32_t transition) {
    if (!MayRequest()) return;
    const int32_t r = Room_Next(World().roomIndex);
    if (r < 0) {
        FatalRoomRequest("Moving to next room after the last room.");
        return;
    }
    Room_Goto(r, transition);
}

void Room_Restart(int32_t transition) {
    Room_Goto(World().roomIndex, transition);
}

void Game_End() {
    if (MayRequest()) World().pendingChange = kChangeEndGame;
}

void Game_Restart() {
    if (MayRequest()) World().pendingChange = kChangeRestart;
}

int32_t Room_Previous(int32_t r) {
    const int pos = RoomOrderPosition(r);
    if (pos <= 0) return -1;
    return World().game->roomOrder[size_t(pos - 1)];
}

int32_t Room_Next(int32_t r) {
    const int pos = RoomOrderPosition(r);
    if (pos < 0 || size_t(pos) + 1 >= World().game->roomOrder.size()) return -1;
    return World().game->roomOrder[size_t(pos + 1)];
}

// ---- lives and health ----

void Run_SetLives(int32_t value) {
    const int32_t old = World().lives;
    World().lives = value;
    if (old > 0 && value <= 0) Event_PerformAll(kEvOther, kOtherNoMoreLives);
}

void Run_SetHealth(double value) {
    const double old = World().health;
    World().health = value;
    if (old > 0 && value <= 0) Event_PerformAll(kEvOther, kOtherNoMoreHealth);
}

} // namespace quarrow
