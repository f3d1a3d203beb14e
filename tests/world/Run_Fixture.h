// Whole games run through the main loop: rooms, paths, time lines and triggers made in code,
// the preparation phase, and the loop on a virtual clock with a recording display device.
#pragma once

#include "World_Fixture.h"

#include "graphics/Graphics_State.h"
#include "graphics/Room_Draw.h"
#include "platform/Device_Recording.h"
#include "system/System_State.h"
#include "world/Run_Main.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quarrow::test {

class RunTest : public WorldTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // ---- building the game (before Prepare) ----
    // A room appended to the room order; answers its index. Room 0 is the fixture's "room0".
    int AddRoom(const std::string& name, bool persistent = false);
    CRoom& RoomResource(int room) { return *game.rooms.Get(room); }
    void PlaceIn(int room, int object, int x, int y, int id, const std::string& code = "");
    int AddPath(const std::vector<RPathPoint>& points, int kind = 0, bool closed = false,
                int precision = 4);
    int AddTimeLine(const std::string& name,
                    const std::vector<std::pair<int, std::string>>& moments);
    int AddTrigger(const std::string& name, const std::string& condition, int moment,
                   const std::string& constant = "");
    // A script `t(text)` that appends its argument to global.trace, and library code that
    // starts the trace empty at every game start.
    void AddTraceScript();

    // ---- running ----
    // The world takes the game and the preparation phase runs; false after its messages.
    bool Prepare();
    // Game start, then the loop until the game ends or `iterations` have run.
    void RunGame(int64_t iterations);

    // Appends to global.trace from outside the game's code (painters, hooks).
    static void AppendTrace(const std::string& text);

    CVirtualClock clock;
    platform::RecordingDevice device{1024, 768};
    // The display's state of this test; after the device, so that it goes first.
    CGraphics graphics;
    // What the system functions and the included files keep for this test's run.
    CSystem system;
    RRoomPainter painter;
    std::vector<std::string> messages;  // the preparation's failure messages
    std::vector<std::string> progress;  // the preparation's step texts
    std::function<bool()> graphicsStep; // the preparation's display step; unset: none
    std::string tempFolder;             // the preparation's temporary folder; unset: none
};

} // namespace quarrow::test
