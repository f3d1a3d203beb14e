// What the main loop asks of the subsystems around it, the clocks that pace it, its options
// and its own state between iterations; all of it lives in the world (Run_Global.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class CInstance;

// What the loop asks of the subsystems around it (display, window, input, forms, saved games,
// particles). An unset hook does nothing (or answers the default noted).
struct RRunHooks {
    // Room drawing: view updates, the depth sort and the draw events.
    std::function<void()> drawRoom;
    // Presents the drawn frame and opens the next scene.
    std::function<void()> presentFrame;
    // Pending window messages; input arrives here.
    std::function<void()> processMessages;
    std::function<void()> clearInput;
    // Clears the pressed and released flags of keys and buttons and the wheel flags.
    std::function<void()> clearPressed;
    // Unset: the window is active, no form is showing.
    std::function<bool()> windowActive;
    std::function<bool()> formShowing;
    // Events of the input devices, in their places in the step.
    std::function<void()> keyboardEvents;
    std::function<void()> joystickEvents;
    std::function<void()> mouseEvents;
    std::function<void()> particleStep;
    // The end of a step's work, with the room's speed: the sound mix moves on by one step.
    std::function<void(int32_t speed)> soundStep;
    std::function<void()> removeEffects;
    // Room start: sizes the drawing region (and, first, shows the window).
    std::function<void(bool first)> roomRegion;
    // Transitions: prepared from the current screen at room end, performed at room start.
    std::function<void()> prepareTransition;
    std::function<void(int32_t kind)> performTransition;
    std::function<void(bool show)> setCursor;
    std::function<void()> debugUpdate;
    // The special keys' work.
    std::function<void()> showGameInfo;
    std::function<void()> toggleFullScreen;
    std::function<void(const std::string& file)> saveGame;
    std::function<void(const std::string& file)> loadGame;
    std::function<void(const std::string& file)> saveScreenshot;
    // Whether a file exists (screen shot names); unset: asks the file system.
    std::function<bool(const std::string& file)> fileExists;
};
// The clock that paces frames, in microseconds.
class IRunClock {
  public:
    virtual ~IRunClock() = default;
    virtual int64_t Now() = 0;
    // Waits `us` microseconds (nothing for 0 or less); window messages go on meanwhile.
    virtual void Wait(int64_t us) = 0;
};
// Time that passes only by waiting: a headless run never sleeps and its steps last exactly
// one frame each.
class CVirtualClock final : public IRunClock {
  public:
    int64_t Now() override { return now_; }
    void Wait(int64_t us) override {
        if (us > 0) now_ += us;
    }

  private:
    int64_t now_ = 0;
};
// The process's monotonic clock; waits sleep all but the last millisecond and spin the rest.
class CRealClock final : public IRunClock {
  public:
    CRealClock();
    int64_t Now() override;
    void Wait(int64_t us) override;

  private:
    int64_t base_;
};

struct RRunOptions {
    // End the game, as game_end would, after this many iterations of the loop since the
    // start (restarts do not reset the count).
    std::optional<int64_t> steps;
    // Seed of the random generator at every game start, in place of the clock.
    std::optional<uint32_t> seed;
    // Unset: a real clock.
    IRunClock* clock = nullptr;
    // Collision searches, place tests and the collision step walk the instance lists instead
    // of asking the room's grid (the reference the grid's answers are compared with).
    bool bruteForceCollisions = false;
};
struct RLoopState {
    bool running = false;
    bool paused = false;
    int64_t iterations = 0;
    // Set from the start of an iteration's step until the iteration is counted.
    bool stepStarted = false;
    // Persistent instances between leaving a room and entering the next.
    std::vector<std::unique_ptr<CInstance>> carried;
    // Frame pacing: the end of the last frame, the mark of the current second and the frames
    // counted since it.
    int64_t last = 0;
    int64_t mark = 0;
    int32_t frames = 0;
    std::string loadFile;

    RLoopState();
    ~RLoopState();
    RLoopState(RLoopState&&) noexcept;
    RLoopState& operator=(RLoopState&&) noexcept;
};

} // namespace quarrow
