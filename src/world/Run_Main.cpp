/*
 * Drives a game through the current world: the loop runs iterations, each a step followed by
 * pacing, presentation, the step limit and the pending change. The step runs its phases in a fixed
 * order and stops after any phase that leaves a change pending. Requests only record a change;
 * Run_HandlePendingChange performs it through Run_RoomEnd and Run_RoomStart, which hand persistent
 * instances across in the loop's carried list. Every subsystem outside is reached through hooks
 * that do nothing when unset.
 */
#include "world/Run_Main.h"

#include "data/Game_Data.h"
#include "data/Support_Real.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_File.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_Phase2.h"
#include "script/Extension_Main.h"
#include "script/Function_Math.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"
#include "world/Function_Game.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Path_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Collision.h"
#include "world/Run_Global.h"
#include "world/Trigger_Main.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace quarrow {

namespace {

// Any recorded change counts, the abort included; the step checks this between phases so that
// nothing more of it runs once a room change, end or restart is asked for.
bool Pending() {
    return World().pendingChange != kChangeNone;
}

// The options' clock wins when set, so a test can pace the loop with a virtual clock; otherwise
// the world's real clock.
IRunClock& Clock() {
    RWorld& w = World();
    return w.options.clock ? *w.options.clock : w.realClock;
}

void Call(const std::function<void()>& f) {
    if (f) f();
}

void ClearInput() {
    Call(World().hooks.clearInput);
}

// Every active instance by position, the count taken first; positions past a list that
// shrank meanwhile are skipped.
template <class F> void ForEachActive(F visit) {
    const CRunRoom* room = World().room;
    const int n = room ? room->ActiveCount() : 0;
    for (int i = 0; i < n; ++i) {
        room = World().room;
        CInstance* inst = room ? room->ActiveAt(i) : nullptr;
        if (inst) visit(inst);
    }
}

// A number above the highest one any object uses for this event type is skipped without walking;
// each instance is its own other.
void Fire(int32_t type, int32_t number) {
    if (number > ObjectLists_MaxNumber(type)) return;
    Run_ForEachWithEvent(type, number,
                         [&](CInstance* inst) { Event_Perform(inst, inst, type, number); });
}

// The triggers of a moment run before the step events of that same moment.
void TriggersAndStep(int32_t moment) {
    Trigger_Run(moment);
    Fire(kEvStep, moment);
}

// An alarm counts down by one each step and fires only on reaching exactly zero: set to 3, it
// fires in the third step. At 0 it becomes -1 without firing, and a negative alarm is off.
void Alarms() {
    for (int32_t a = 0; a < CInstance::kAlarmCount; ++a) {
        Run_ForEachWithEvent(kEvAlarm, a, [&](CInstance* inst) {
            if (inst->alarm[a] < 0) return;
            inst->alarm[a] -= 1;
            if (inst->alarm[a] == 0) Event_Perform(inst, inst, kEvAlarm, a);
        });
    }
}

// Friction first, then the path step (which may run the end-of-path event), then the move by
// hspeed and vspeed.
void Motion() {
    ForEachActive([](CInstance* inst) {
        if (inst->destroyed) return;
        Instance_ApplyFriction(*inst);
        if (Instance_PathStep(*inst)) Event_Perform(inst, inst, kEvOther, kOtherEndOfPath);
        inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
    });
}

// With a shape, outside means the bounding box lies wholly outside the room and boundary means it
// crosses an edge. With a 640-wide room and a box from 630 to 650, boundary fires and outside does
// not.
void OutsideAndBoundary() {
    const CRunRoom* room = World().room;
    if (!room) return;
    const double w = room->width, h = room->height;
    Run_ForEachWithEvent(kEvOther, kOtherOutside, [&](CInstance* i) {
        const bool fire = i->HasShape() ? i->bbox_right < 0 || i->bbox_left > w ||
                                              i->bbox_bottom < 0 || i->bbox_top > h
                                        : i->x < 0 || i->x > w || i->y < 0 || i->y > h;
        if (fire) Event_Perform(i, i, kEvOther, kOtherOutside);
    });
    Run_ForEachWithEvent(kEvOther, kOtherBoundary, [&](CInstance* i) {
        const bool fire = i->HasShape() ? i->bbox_left < 0 || i->bbox_right > w ||
                                              i->bbox_top < 0 || i->bbox_bottom > h
                                        : i->x < 0 || i->x > w || i->y < 0 || i->y > h;
        if (fire) Event_Perform(i, i, kEvOther, kOtherBoundary);
    });
    // Read again, as the outside and boundary events may have changed the room.
    room = World().room;
    if (!room || !room->viewsEnabled) return;
    for (int v = 0; v < CRoom::kViews; ++v) {
        room = World().room;
        if (!room) return;
        const CView& view = room->views[size_t(v)];
        if (!view.visible) continue;
        const double vx = view.viewX, vy = view.viewY;
        const double vw = view.viewWidth, vh = view.viewHeight;
        // View v's outside and boundary events are the other events 40 + v and 50 + v.
        const int32_t outside = 40 + v, boundary = 50 + v;
        auto positionOut = [&](const CInstance* i) {
            return i->x < vx || i->x > vx + vw || i->y < vy || i->y > vy + vh;
        };
        Run_ForEachWithEvent(kEvOther, outside, [&](CInstance* i) {
            const bool fire = i->HasShape() ? vx > i->bbox_right || vx + vw < i->bbox_left ||
                                                  vy > i->bbox_bottom || vy + vh < i->bbox_top
                                            : positionOut(i);
            if (fire) Event_Perform(i, i, kEvOther, outside);
        });
        Run_ForEachWithEvent(kEvOther, boundary, [&](CInstance* i) {
            const bool fire = i->HasShape() ? vx > i->bbox_left || vx + vw < i->bbox_right ||
                                                  vy > i->bbox_top || vy + vh < i->bbox_bottom
                                            : positionOut(i);
            if (fire) Event_Perform(i, i, kEvOther, boundary);
        });
    }
}

// The index wraps by subtracting the image count once: with 3 images, index 2.5 and speed 0.75 it
// reaches 3.25, floors to 3, becomes 0.25 and the animation end event runs.
void Animation() {
    ForEachActive([](CInstance* inst) {
        if (inst->destroyed) return;
        inst->image_index += inst->image_speed;
        const int32_t n = inst->ImageCount();
        if (std::floor(inst->image_index) >= n) {
            inst->image_index -= n;
            Event_Perform(inst, inst, kEvOther, kOtherAnimationEnd);
        }
    });
}

bool FileExists(const std::string& name) {
    RWorld& w = World();
    if (w.hooks.fileExists) return w.hooks.fileExists(name);
    return platform::FileExists(name);
}

// The first "screenshot" + n + ".png" from 100 on that does not exist yet; empty when a
// million names are taken.
std::string ScreenshotName() {
    // Counting from 100 to just below 1000100 tries a million names.
    for (int64_t n = 100; n < 1000100; ++n) {
        std::string name = "screenshot" + std::to_string(n) + ".png";
        if (!FileExists(name)) return name;
    }
    return std::string();
}

void SpecialKeys() {
    RWorld& w = World();
    const CGameData* game = w.game;
    if (!game) return;
    const CSettings& s = game->settings;
    int32_t& key = w.input.keyboardLastKey;
    const int32_t k = key;
    // At most one special key acts in a step, picked by the last key pressed and the game's
    // settings.
    if (s.KeyF1Info && k == 112) {
        Call(w.hooks.showGameInfo);
        ClearInput();
    } else if (s.KeyEscEnds && k == 27) {
        Game_End();
    } else if (s.KeyF4FullScreen && k == 115) {
        Call(w.hooks.toggleFullScreen);
    } else if (s.KeyF5F6SaveLoad && k == 116) {
        if (w.hooks.saveGame) w.hooks.saveGame(Run_SaveFileName());
    } else if (s.KeyF5F6SaveLoad && k == 117) {
        // Nothing runs yet in this step, so the key loads at once and the step goes on in the
        // loaded game.
        if (w.hooks.loadGame) w.hooks.loadGame(Run_SaveFileName());
    } else if (s.KeyF9Screenshot && k == 120) {
        if (w.hooks.saveScreenshot) {
            const std::string name = ScreenshotName();
            if (!name.empty()) w.hooks.saveScreenshot(name);
        }
    } else {
        // Any other key leaves the last key as it is.
        return;
    }
    // The key may have been cleared (or replaced) by what ran; only its own code goes.
    if (key == k) key = 0;
}

// The frame wait to the room speed and the frames-per-second figure.
void Pace(IRunClock& clock) {
    // At speed 30 a frame lasts 1000000 / 30 = 33333 µs; if 10000 µs passed since the last frame
    // ended, the wait is 23333. A late frame waits 0, so lateness is not made up later.
    RWorld& w = World();
    const int64_t now = clock.Now();
    // A clock behind the last mark (a new or reset clock) restarts the count from now, so the
    // elapsed time is never negative.
    if (now < w.loop.last) w.loop.last = now;
    int32_t speed = 30;
    if (CRunRoom* room = w.room) {
        // Raised to at least 1, which keeps the division below defined.
        if (room->speed < 1) room->speed = 1;
        speed = room->speed;
    }
    if (w.hooks.soundStep) w.hooks.soundStep(speed);
    const int64_t wait = std::clamp<int64_t>(1000000 / speed - (now - w.loop.last), 0, 1000000);
    clock.Wait(wait);
    w.loop.last = now + wait;
    if (w.loop.mark > w.loop.last) w.loop.mark = w.loop.last;
    // When the last frame's end enters a new second, the frames counted since the mark become the
    // fps figure.
    if (w.loop.last / 1000000 > w.loop.mark / 1000000) {
        w.fps = w.loop.frames;
        w.loop.frames = 0;
        w.loop.mark = w.loop.last;
    }
    ++w.loop.frames;
}

void StepLimit() {
    RWorld& w = World();
    // The iteration count survives restarts, so the limit counts from the very first start.
    if (w.options.steps && w.loop.iterations >= *w.options.steps) Game_End();
}

// The iteration is counted before the step limit, so a limit of n ends the game after n
// iterations; a change asked for in the step is carried out only after pacing and presenting.
void Iteration(IRunClock& clock) {
    RWorld& w = World();
    // Read by Run_InputStep while the step runs.
    w.loop.stepStarted = true;
    Run_Step();
    Pace(clock);
    if (!Pending() && w.automaticDraw) Call(w.hooks.presentFrame);
    ++w.loop.iterations;
    w.loop.stepStarted = false;
    StepLimit();
    Run_HandlePendingChange();
    Call(w.hooks.processMessages);
}

// The creation code of a placed instance, or of the room (inst null: a temporary instance).
void RunCreationCode(const std::string& text, CInstance* inst, const std::string& roomName) {
    const std::string where =
        inst ? "creation code for instance " + std::to_string(inst->id) + " in room " + roomName
             : "creation code of room " + roomName;
    // Compilation and execution failures are shown as non-fatal errors headed by where the code
    // came from; nothing of the code runs after a compilation error.
    CCode code(text, false);
    if (!code.Compile()) {
        ShowError("COMPILATION ERROR in " + where + "\r" + LastCodeError(), false);
        return;
    }
    CInstance temporary;
    // Room creation code runs for a temporary instance that lives only for this call.
    if (!inst) {
        temporary.Create(0, 0, 0, 0);
        inst = &temporary;
    }
    RValue result;
    if (!Execute(code, inst, inst, result))
        ShowError("EXECUTION ERROR in " + where + "\r" + LastCodeError(), false);
}

// Resource names as constants, in the order the compiler tries them.
bool LookupName(std::string_view name, double& value) {
    if (!World().game) return false;
    const CGameData& g = *World().game;
    int i = -1;
    // The first kind of resource whose table holds the name gives its index: an object and a
    // sprite of the same name answer the object's index.
    if ((i = g.objects.Find(name)) >= 0 || (i = g.sprites.Find(name)) >= 0 ||
        (i = g.sounds.Find(name)) >= 0 || (i = g.backgrounds.Find(name)) >= 0 ||
        (i = g.paths.Find(name)) >= 0 || (i = g.fonts.Find(name)) >= 0 ||
        (i = g.timelines.Find(name)) >= 0 || (i = g.scripts.Find(name)) >= 0 ||
        (i = g.rooms.Find(name)) >= 0 || (i = Trigger_FindConstant(name)) >= 0) {
        value = i;
        return true;
    }
    return false;
}

} // namespace

// Draws and presents whatever automaticDraw says.
void Run_Redraw() {
    const RRunHooks& h = World().hooks;
    Call(h.drawRoom);
    Call(h.presentFrame);
}

// ---- clocks ----

CRealClock::CRealClock() : base_(platform::SteadyMicroseconds()) {}

int64_t CRealClock::Now() {
    return platform::SteadyMicroseconds() - base_;
}

void CRealClock::Wait(int64_t us) {
    if (us <= 0) return;
    const int64_t start = Now();
    // Sleeps whole milliseconds, leaving at least the last one to the spin: 5500 µs sleeps (4500 /
    // 1000) * 1000 = 4000 µs, then spins. Waits under 2000 µs only spin.
    if (us >= 2000) platform::SleepMicroseconds((us - 1000) / 1000 * 1000);
    for (;;) {
        Call(World().hooks.processMessages);
        const int64_t now = Now();
        // A clock that went back also ends the wait, so it cannot spin forever.
        if (now < start || now >= start + us) break;
        platform::YieldThread();
    }
}

// ---- set-up ----

RRunHooks& RunHooks() {
    return World().hooks;
}

RRunOptions& RunOptions() {
    return World().options;
}

IRunClock& Run_Clock() {
    return Clock();
}

void Run_InstallNames() {
    SetResourceNameLookup(LookupName);
}

bool Run_Running() {
    const RWorld* w = CurrentWorld();
    return w && w->loop.running;
}

int64_t Run_Iterations() {
    const RWorld* w = CurrentWorld();
    return w ? w->loop.iterations : 0;
}

int64_t Run_InputStep() {
    const RWorld* w = CurrentWorld();
    if (!w) return 1;
    // With 5 iterations done this answers 6 between steps and 7 while the sixth step runs, as the
    // sixth only counts once it ends.
    return w->loop.iterations + (w->loop.stepStarted ? 2 : 1);
}

void Run_RequestLoad(const std::string& file) {
    // After the abort no load is recorded, so the game still ends.
    if (World().pendingChange == kChangeAbort) return;
    World().loop.loadFile = file;
    World().pendingChange = kChangeLoad;
}

std::string Run_SaveFileName() {
    const CGameData* game = World().game;
    // Game id 0 when there is no game.
    return "_save" + std::to_string(game ? game->gameId : 0) + ".sav";
}

// ---- game and rooms ----

void Run_GameStart() {
    RWorld& w = World();
    ObjectLists_Rebuild();
    InitGlobals();
    w.score = 0;
    w.lives = -1;
    w.cursorSprite = -1;
    w.stepCount = 0;
    w.transitionKind = 0;
    // The seed is set before the library initialization code, so random values drawn there already
    // follow it.
    if (w.options.seed)
        SetRandomSeed(*w.options.seed);
    else
        Randomize();
    if (w.game) RunLibraryInitCode(w.game->libraryCode);
    {
        // Extension functions run for an instance of their own with every field zero.
        CInstance temporary;
        temporary.ZeroFields();
        if (!Extensions_Initialize(&temporary)) {
            // The game does not start: only its end is left to run.
            if (w.pendingChange != kChangeAbort) w.pendingChange = kChangeEndGame;
            return;
        }
    }
    if (w.hooks.setCursor) w.hooks.setCursor(!w.game || w.game->settings.ShowCursor);
    w.room = nullptr;
    w.rooms.clear();
    // The room table starts empty for each game start, so a restart enters every room fresh.
    w.rooms.resize(size_t(GameRooms().Count()));
    w.loop.carried.clear();
    const std::vector<int32_t>* order = w.game ? &w.game->roomOrder : nullptr;
    // An empty room order passes -1, which Run_RoomStart reports as an unexisting room and answers
    // with the abort.
    Run_RoomStart(order && !order->empty() ? order->front() : -1, true);
}

void Run_GameEnd() {
    RWorld& w = World();
    Run_RoomEnd(true);
    w.room = nullptr;
    w.rooms.clear();
    w.loop.carried.clear();
    CInstance temporary;
    temporary.ZeroFields();
    Extensions_Finalize(&temporary);
}

void Run_RoomStart(int32_t r, bool first) {
    RWorld& w = World();
    // The stop after a fatal error stays: the game must end whatever comes next.
    if (w.pendingChange != kChangeAbort) w.pendingChange = kChangeNone;
    ClearInput();
    Call(w.hooks.removeEffects);
    const CRoom* resource = GameRooms().Get(r);
    if (!resource) {
        ShowError("Unexisting room number: " + std::to_string(r), true);
        w.pendingChange = kChangeAbort;
        // Persistent instances brought along have nowhere to go and are dropped.
        w.loop.carried.clear();
        return;
    }
    // The table grows when the index lies past it.
    if (size_t(r) >= w.rooms.size()) w.rooms.resize(size_t(r) + 1);
    w.roomIndex = r;
    const bool fresh = !w.rooms[size_t(r)];
    if (fresh) w.rooms[size_t(r)] = CRunRoom::FromResource(*resource);
    CRunRoom* room = w.rooms[size_t(r)].get();
    w.room = room;
    if (w.hooks.roomRegion) w.hooks.roomRegion(first);

    // Counted before the carried instances are added, so only the placed ones get creation code
    // and create events here.
    const int placed = room->ActiveCount();
    for (std::unique_ptr<CInstance>& c : w.loop.carried) {
        for (int i = 0; i < room->ActiveCount(); ++i)
            if (room->ActiveAt(i)->id == c->id) room->ActiveAt(i)->destroyed = true;
        CInstance* arrived = room->AddInstance(c->object_index, c->x, c->y);
        const int32_t madeWith = arrived->id;
        arrived->Assign(*c);
        room->IdChanged(arrived, madeWith);
        c.reset();
    }
    const std::string roomName = GameRoomName(r);
    // Only a room made just now runs its instances' creation code and create events; a persistent
    // room entered again runs none.
    if (fresh) {
        for (int i = 0; i < placed; ++i) {
            CRunRoom* now = w.room;
            CInstance* inst = now ? now->ActiveAt(i) : nullptr;
            if (!inst || inst->destroyed) continue;
            if (!inst->creationCode.empty()) {
                // Copied: the code may change the instance's own creation code.
                const std::string text = inst->creationCode;
                RunCreationCode(text, inst, roomName);
            }
            Event_Perform(inst, inst, kEvCreate, 0);
        }
    }
    w.loop.carried.clear();
    // The game start event comes before the room's creation code, and the room start event after
    // both.
    if (first) Event_PerformAll(kEvOther, kOtherGameStart);
    if (fresh && w.room && !w.room->creationCode.empty()) {
        const std::string text = w.room->creationCode;
        RunCreationCode(text, nullptr, roomName);
    }
    Event_PerformAll(kEvOther, kOtherRoomStart);
    // The first drawing and the transition happen only when the start events left no change
    // pending; the transition kind is then used up.
    if (!Pending() && w.automaticDraw) {
        Call(w.hooks.drawRoom);
        if (w.hooks.performTransition) w.hooks.performTransition(w.transitionKind);
        w.transitionKind = 0;
    }
}

void Run_RoomEnd(bool last) {
    RWorld& w = World();
    // The transition is prepared from the screen before anything of the room changes, even without
    // a room.
    Call(w.hooks.prepareTransition);
    CRunRoom* room = w.room;
    if (!room) return;
    // Destroyed instances are removed first, so they get no room end or game end event.
    room->RemoveDestroyed();
    // The change being performed is set aside, so the events see none pending, and put back after
    // them, so what those events request does not replace it.
    const int32_t saved = w.pendingChange;
    w.pendingChange = kChangeNone;
    Event_PerformAll(kEvOther, kOtherRoomEnd);
    if (last) Event_PerformAll(kEvOther, kOtherGameEnd);
    w.pendingChange = saved;
    room = w.room;
    if (!room) return;
    // Each persistent live instance is copied into the carried list and the original marked
    // destroyed, so it leaves the room with it.
    w.loop.carried.clear();
    for (int i = 0; i < room->ActiveCount(); ++i) {
        CInstance* inst = room->ActiveAt(i);
        if (inst->destroyed || !inst->persistent) continue;
        auto copy = std::make_unique<CInstance>();
        copy->Create(inst->x, inst->y, inst->id, inst->object_index);
        copy->Assign(*inst);
        w.loop.carried.push_back(std::move(copy));
        inst->destroyed = true;
    }
    // A room that is not persistent loses its slot, so the next entry makes it fresh; a persistent
    // one keeps its instances in its slot.
    if (!room->persistent) {
        for (std::unique_ptr<CRunRoom>& slot : w.rooms)
            if (slot.get() == room) slot.reset();
        w.room = nullptr;
    }
}

void Run_GotoRoom(int32_t r) {
    Run_RoomEnd(false);
    Run_RoomStart(r, false);
}

void Run_HandlePendingChange() {
    RWorld& w = World();
    const int32_t change = w.pendingChange;
    if (change == kChangeNone) return;
    if (change == kChangeEndGame || change == kChangeAbort) {
        // Only the running flag drops; the game end itself is left to Run_Start once the loop has
        // returned.
        w.loop.running = false;
    } else if (change == kChangeRestart) {
        // A restart ends and starts the game anew; the instance id counter goes on, as
        // Run_GameStart does not touch it.
        Run_GameEnd();
        Run_GameStart();
    } else if (change == kChangeLoad) {
        // Cleared before the load, so the loaded game starts with no change pending.
        w.pendingChange = kChangeNone;
        ClearInput();
        if (w.hooks.loadGame) w.hooks.loadGame(w.loop.loadFile);
    } else if (change >= 0) {
        Run_GotoRoom(change);
    } else {
        // No such request exists; dropping it keeps the loop from repeating it forever.
        w.pendingChange = kChangeNone;
    }
}

// ---- the step ----

void Run_TimeLines() {
    // Speed 1 at position 4 moves to 5 and runs a moment at step 4 but not one at 5, which runs
    // next step. At speed -1 from 5 to 4, the moment at 5 runs and the one at 4 does not.
    ForEachActive([](CInstance* inst) {
        if (inst->destroyed || !inst->timeline_running || inst->timeline_speed == 0) return;
        const CTimeLine* t = GameTimeLine(inst->timeline_index);
        if (!t || t->moments.empty()) return;
        const int32_t timeLine = inst->timeline_index;
        const double v = inst->timeline_speed;
        const double p = inst->timeline_position;
        inst->timeline_position = p + v;
        const double to = inst->timeline_position;
        // Forwards the moments from p up to before p + v, backwards those from p down to after
        // p + v. A moment may change its time line's moments: the next one is then looked for
        // after the step of the one that ran, so none runs twice.
        auto before = [v, to](int32_t step) { return v > 0 ? step < to : step > to; };
        // Forwards, the first moment at or after pos (after it when not inclusive); backwards, the
        // last one at or before pos.
        auto next = [&](const std::vector<RMoment>& m, double pos, bool inclusive) {
            const int count = int(m.size());
            if (v > 0) {
                int i = 0;
                while (i < count &&
                       (inclusive ? m[size_t(i)].step < pos : m[size_t(i)].step <= pos))
                    ++i;
                return i;
            }
            int i = count - 1;
            while (i >= 0 && (inclusive ? m[size_t(i)].step > pos : m[size_t(i)].step >= pos)) --i;
            return i;
        };
        int i = next(t->moments, p, true);
        for (;;) {
            const CTimeLine* now = GameTimeLine(timeLine);
            if (!now || i < 0 || size_t(i) >= now->moments.size()) break;
            const int32_t step = now->moments[size_t(i)].step;
            if (!before(step)) break;
            Event_PerformMoment(inst, inst, timeLine, i);
            now = GameTimeLine(timeLine);
            if (!now) break;
            // When the moment that ran still sits at its place with its step, the walk simply
            // moves on; otherwise it searches again past that step.
            const bool unchanged =
                size_t(i) < now->moments.size() && now->moments[size_t(i)].step == step;
            i = unchanged ? i + (v > 0 ? 1 : -1) : next(now->moments, step, false);
        }
        // Looping, with the fields as the moments left them.
        const CTimeLine* now = GameTimeLine(inst->timeline_index);
        if (!now || now->moments.empty() || !inst->timeline_loop) return;
        // Forwards, a position past the last moment goes back to 0; backwards, one below 0 goes to
        // the last moment's step.
        const double lastTime = now->moments.back().step;
        if (v > 0 && inst->timeline_position > lastTime)
            inst->timeline_position = 0;
        else if (v < 0 && inst->timeline_position < 0)
            inst->timeline_position = lastTime;
    });
}

void Views_Update() {
    CRunRoom* room = World().room;
    if (!room || !room->viewsEnabled) return;
    for (CView& view : room->views) {
        if (!view.visible || view.follow < 0) continue;
        const CInstance* target = nullptr;
        // A follow value from kFirstInstanceId on names one instance; below it an object, whose
        // first live instance is followed.
        if (view.follow >= kFirstInstanceId) {
            for (int i = 0; i < room->ActiveCount() && !target; ++i) {
                const CInstance* inst = room->ActiveAt(i);
                if (inst->id == view.follow && !inst->destroyed) target = inst;
            }
        } else if (GameObject(view.follow)) {
            for (int i = 0; i < room->FamilyCount(view.follow) && !target; ++i) {
                const CInstance* inst = room->FamilyAt(view.follow, i);
                if (!inst->destroyed) target = inst;
            }
        }
        if (!target) continue;
        // With view width 640, border 32, view at 0 and the target at 700, 700 + 32 > 640 gives
        // 92; a horizontal speed of 10 limits the move to 10. A border of half the view or more
        // centres the target.
        auto follow = [](int64_t pos, int64_t v, int64_t size, int64_t border, int64_t roomSize,
                         int64_t speed) {
            int64_t n = v;
            if (2 * border >= size)
                n = pos - size / 2;
            else if (pos - border < v)
                n = pos - border;
            else if (pos + border > v + size)
                n = pos + border - size;
            if (n < 0) n = 0;
            // Kept inside the room, the room's far edge taking precedence over 0.
            if (n + size > roomSize) n = roomSize - size;
            if (speed >= 0 && std::llabs(n - v) > speed) n = n < v ? v - speed : v + speed;
            return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
        };
        view.viewX = follow(RoundToInt32(target->x), view.viewX, view.viewWidth,
                            view.borderHorizontal, room->width, view.speedHorizontal);
        view.viewY = follow(RoundToInt32(target->y), view.viewY, view.viewHeight,
                            view.borderVertical, room->height, view.speedVertical);
    }
}

void Run_Step() {
    RWorld& w = World();
    // A showing form, or a lost focus when the game freezes then, skips the whole step, previous
    // positions included.
    if (w.hooks.formShowing && w.hooks.formShowing()) return;
    const bool active = !w.hooks.windowActive || w.hooks.windowActive();
    if (w.game && w.game->settings.FreezeOnLostFocus && !active) return;
    SpecialKeys();
    if (!active) ClearInput();
    ForEachActive([](CInstance* inst) {
        // Previous positions are taken before any event of the step runs.
        inst->xprevious = inst->x;
        inst->yprevious = inst->y;
        inst->SetPathPositionPrevious(inst->path_position);
    });
    TriggersAndStep(kStepBegin);
    if (Pending()) return;
    Run_TimeLines();
    if (Pending()) return;
    Alarms();
    if (Pending()) return;
    Call(w.hooks.keyboardEvents);
    if (Pending()) return;
    Call(w.hooks.joystickEvents);
    if (Pending()) return;
    Call(w.hooks.mouseEvents);
    if (Pending()) return;
    TriggersAndStep(kStepNormal);
    if (Pending()) return;
    Motion();
    // Runs whatever Motion left pending; the check follows both.
    OutsideAndBoundary();
    if (Pending()) return;
    Run_CollisionEvents();
    if (Pending()) return;
    TriggersAndStep(kStepEnd);
    if (Pending()) return;
    Call(w.hooks.particleStep);
    // Destroyed instances go before drawing, so they are never drawn.
    if (CRunRoom* room = w.room) room->RemoveDestroyed();
    if (w.automaticDraw) Call(w.hooks.drawRoom);
    if (CRunRoom* room = w.room) {
        for (CBack& b : room->backgrounds) {
            b.x += b.hspeed;
            b.y += b.vspeed;
        }
    }
    // Backgrounds scroll and images advance after the drawing, so a frame shows the state before
    // them.
    Animation();
    ++w.stepCount;
    Call(w.hooks.debugUpdate);
    // Pressed and released flags are cleared last, so each lasts through one whole step.
    Call(w.hooks.clearPressed);
}

// ---- the loop ----

namespace {

// What escaped an iteration is a fault of the runner, not of the game's code: it is reported
// as a fatal error, so the game ends as it would after one.
void Run_Failed(const std::string& what) {
    RWorld& w = World();
    ReportRuntimeError("Unexpected error: " + what, true);
    // The abort is recorded so that no later request replaces it.
    w.pendingChange = kChangeAbort;
    w.loop.running = false;
}

} // namespace

void Run_Loop() {
    RWorld& w = World();
    IRunClock& clock = Clock();
    // The step limit and a pending change are handled before the first iteration, so a limit of 0
    // ends the game before any step.
    StepLimit();
    Run_HandlePendingChange();
    w.loop.last = clock.Now();
    w.loop.mark = w.loop.last;
    w.loop.frames = 0;
    w.fps = 0;
    Call(w.hooks.processMessages);
    // Ends when the game stops or pauses; an exception ends only that iteration, and Run_Failed
    // then stops the loop.
    while (w.loop.running && !w.loop.paused) {
        try {
            Iteration(clock);
        } catch (const std::exception& e) {
            Run_Failed(e.what());
        } catch (...) {
            Run_Failed("unknown exception");
        }
    }
}

void Run_Start() {
    RWorld& w = World();
    // Only a game not yet running starts; resuming after a pause goes straight into the loop.
    if (!w.loop.running) {
        w.loop.running = true;
        Run_GameStart();
    }
    w.loop.running = true;
    w.loop.paused = false;
    Run_Loop();
    // A paused loop returns still running, so the game end is left to Run_Stop.
    if (!w.loop.running) Run_GameEnd();
}

void Run_Stop() {
    RWorld& w = World();
    // When paused, the loop has already returned without ending the game, so the end runs here.
    if (w.loop.paused) Run_GameEnd();
    w.loop.running = false;
    w.loop.paused = false;
}

void Run_Pause() {
    World().loop.paused = true;
}

void Run_SingleStep() {
    RWorld& w = World();
    // Only while paused: one step and its change, with no pacing, no presented frame and no
    // iteration counted.
    if (!w.loop.running || !w.loop.paused) return;
    Call(w.hooks.processMessages);
    Run_Step();
    Run_HandlePendingChange();
    Call(w.hooks.processMessages);
}

} // namespace quarrow
