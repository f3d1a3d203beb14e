#include "world/Run_Global.h"

#include "data/Game_Data.h"
#include "data/Support_Assert.h"
#include "script/Code_Error.h"
#include "script/Code_Host.h"
#include "script/Code_Main.h"
#include "world/Event_Name.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quarrow {

namespace {

// The only mutable global of the world: which world is the current one. Built-in functions
// and the instance host reach the world through it, as their signatures carry no state.
RWorld* g_current = nullptr;

// The script engine's view of a world's current room.
class CWorldHost final : public IInstanceHost {
  public:
    explicit CWorldHost(const RWorld& world) : world_(world) {}
    CVariableList& Variables(CInstance* inst) override { return inst->variables; }
    bool IsDestroyed(CInstance* inst) override { return inst->destroyed; }
    int ActiveCount() override {
        const CRunRoom* r = world_.room;
        return r ? r->ActiveCount() : 0;
    }
    CInstance* ActiveAt(int i) override {
        const CRunRoom* r = world_.room;
        return r ? r->ActiveAt(i) : nullptr;
    }
    CInstance* FindInstance(int id) override {
        const CRunRoom* r = world_.room;
        return r ? r->FindInstance(id) : nullptr;
    }
    int FamilyCount(int object) override {
        const CRunRoom* r = world_.room;
        return r ? r->FamilyCount(object) : 0;
    }
    CInstance* FamilyAt(int object, int i) override {
        const CRunRoom* r = world_.room;
        return r ? r->FamilyAt(object, i) : nullptr;
    }

  private:
    const RWorld& world_;
};

[[noreturn]] void NoWorld() {
    std::fputs("quarrow: the game world was used while none exists\n", stderr);
    std::abort();
}

const std::string& Undefined() {
    static const std::string s = kUndefinedName;
    return s;
}

// The current world's game; null when there is no game or no world (an error reported after
// the world went still names its objects through these accessors).
CGameData* CurrentGame() {
    return g_current ? g_current->game : nullptr;
}

int RoomOrderPosition(int32_t r) {
    const CGameData* g = CurrentGame();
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

RLoopState::RLoopState() = default;
RLoopState::~RLoopState() = default;
RLoopState::RLoopState(RLoopState&&) noexcept = default;
RLoopState& RLoopState::operator=(RLoopState&&) noexcept = default;

// The tables of "no game": always empty.
struct RWorld::REmptyTables {
    CResourceList<CSprite> sprites{"sprite"};
    CResourceList<CBackground> backgrounds{"background"};
    CResourceList<CSound> sounds{"sound"};
    CResourceList<CFont> fonts{"font"};
    CResourceList<CPath> paths{"path"};
    CResourceList<CTimeLine> timelines{"timeline"};
    CResourceList<CObject> objects{"object"};
    CResourceList<CRoom> rooms{"room"};
};

RWorld::RWorld() : host(std::make_unique<CWorldHost>(*this)), previous_(g_current) {
    g_current = this;
    Input_InstallHooks(hooks);
    // Instance variables are the world's to give, game or no game (--run-script has none).
    Variables_InstallWorld();
}

RWorld::RWorld(CGameData& g) : RWorld() {
    game = &g;
    lastInstanceId = g.lastInstanceId;
    lastTileId = g.lastTileId;
    debugMode = g.debug;
    ObjectLists_Rebuild();
    SetInstanceHost(host.get());
    RErrorContext& c = ErrorContext();
    c.eventDescription = [](int type, int number) { return Event_Name(type, number); };
    c.objectName = [](int object) { return GameObjectName(object); };
    c.timeLineName = [](int timeLine) { return GameTimeLineName(timeLine); };
    ErrorHooks().clearInput = [] {
        if (CurrentWorld()) Input_ClearAll();
    };
    ErrorHooks().onFatal = [] {
        if (RWorld* w = CurrentWorld()) w->pendingChange = kChangeAbort;
    };
}

RWorld::~RWorld() {
    if (InstanceHost() == host.get()) SetInstanceHost(nullptr);
    // Rooms go first, while this is still the current world: their instances may still be
    // reached while they are freed.
    room = nullptr;
    rooms.clear();
    loop.carried.clear();
    if (g_current == this) g_current = previous_;
}

RWorld& World() {
    if (!g_current) NoWorld();
    return *g_current;
}

RWorld* CurrentWorld() {
    return g_current;
}

IInstanceHost& WorldHost() {
    return *World().host;
}

// ---- resources ----

namespace {

template <class T>
CResourceList<T>& Table(CResourceList<T> CGameData::*table,
                        CResourceList<T> RWorld::REmptyTables::*empty) {
    if (!g_current) {
        // Code below the world (drawing, text) asked without any world: the tables of no game
        // are empty then, and stay so, as nothing without a world adds resources.
        static RWorld::REmptyTables none;
        QUARROW_CHECK((none.*empty).Count() == 0);
        return none.*empty;
    }
    RWorld& w = *g_current;
    if (w.game) return w.game->*table;
    if (!w.noGame) w.noGame = std::make_unique<RWorld::REmptyTables>();
    // Emptied again: a caller may have added to it.
    (w.noGame.get()->*empty).Clear();
    return w.noGame.get()->*empty;
}

} // namespace

CResourceList<CSprite>& GameSprites() {
    return Table(&CGameData::sprites, &RWorld::REmptyTables::sprites);
}
CResourceList<CBackground>& GameBackgrounds() {
    return Table(&CGameData::backgrounds, &RWorld::REmptyTables::backgrounds);
}
CResourceList<CSound>& GameSounds() {
    return Table(&CGameData::sounds, &RWorld::REmptyTables::sounds);
}
CResourceList<CFont>& GameFonts() {
    return Table(&CGameData::fonts, &RWorld::REmptyTables::fonts);
}
CResourceList<CPath>& GamePaths() {
    return Table(&CGameData::paths, &RWorld::REmptyTables::paths);
}
CResourceList<CTimeLine>& GameTimeLines() {
    return Table(&CGameData::timelines, &RWorld::REmptyTables::timelines);
}
CResourceList<CObject>& GameObjects() {
    return Table(&CGameData::objects, &RWorld::REmptyTables::objects);
}
CResourceList<CRoom>& GameRooms() {
    return Table(&CGameData::rooms, &RWorld::REmptyTables::rooms);
}

CObject* GameObject(int index) {
    const CGameData* g = CurrentGame();
    return g ? g->objects.Get(index) : nullptr;
}
int GameObjectCount() {
    const CGameData* g = CurrentGame();
    return g ? g->objects.Count() : 0;
}
const std::string& GameObjectName(int index) {
    const CGameData* g = CurrentGame();
    return g ? g->objects.Name(index) : Undefined();
}
const CSprite* GameSprite(int index) {
    const CGameData* g = CurrentGame();
    return g ? g->sprites.Get(index) : nullptr;
}
const CBackground* GameBackground(int index) {
    const CGameData* g = CurrentGame();
    return g ? g->backgrounds.Get(index) : nullptr;
}
CTimeLine* GameTimeLine(int index) {
    const CGameData* g = CurrentGame();
    return g ? g->timelines.Get(index) : nullptr;
}
int GameTimeLineCount() {
    const CGameData* g = CurrentGame();
    return g ? g->timelines.Count() : 0;
}
const std::string& GameTimeLineName(int index) {
    const CGameData* g = CurrentGame();
    return g ? g->timelines.Name(index) : Undefined();
}
const CTrigger* GameTrigger(int index) {
    const CGameData* g = CurrentGame();
    if (!g || index < 0 || size_t(index) >= g->triggers.size()) return nullptr;
    return g->triggers[size_t(index)].get();
}
int GameTriggerCount() {
    const CGameData* g = CurrentGame();
    return g ? int(g->triggers.size()) : 0;
}
bool GameRoomExists(int index) {
    const CGameData* g = CurrentGame();
    return g && g->rooms.Exists(index);
}
const std::string& GameRoomName(int index) {
    const CGameData* g = CurrentGame();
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

} // namespace quarrow
