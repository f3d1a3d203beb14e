// The start-up display configuration of a headless run: the display mode from the settings'
// codes, the window style and region scale from the settings, the device with its render
// size and interpolation, and the textures of the game's pictures.
#include "data/Sprite_Class.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Window.h"
#include "runner/Runner_Display.h"
#include "script/Script_State.h"
#include "world/Run_Global.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace quarrow;

namespace {

class DisplayStart : public ::testing::Test {
  protected:
    void TearDown() override {
        Runner_DisplayEnd();
        world.reset();
    }

    // Starts the display for the game; without a headless GL device the test is skipped,
    // except under CI.
    bool Start() {
        world.emplace(game);
        RDisplayRun run;
        run.headless = true;
        run.showMessage = [this](const std::string& m) { messages.push_back(m); };
        if (Runner_DisplayStart(game, run)) return true;
        const char* ci = std::getenv("CI");
        if (ci && std::strcmp(ci, "true") == 0) ADD_FAILURE() << "no headless device";
        return false;
    }

    CScriptState script;
    CGraphics graphics; // as the game run makes it around the display's start and end
    CGameData game;
    std::optional<RWorld> world;
    std::vector<std::string> messages;
};

TEST_F(DisplayStart, DefaultsGiveAWindowOnTheDesktopsMode) {
    if (!Start()) GTEST_SKIP() << "no headless device";
    ASSERT_NE(Display().device, nullptr);
    EXPECT_EQ(Display().renderWidth, 640);
    EXPECT_EQ(Display().renderHeight, 480);
    EXPECT_FALSE(Display().states.interpolation);
    EXPECT_FALSE(Display().vsync);
    const platform::RDisplayMode mode = Window_Platform().DisplayMode();
    EXPECT_EQ(mode, (platform::RDisplayMode{1024, 768, 32, 60}));
    const RWindowState& w = WindowState();
    EXPECT_TRUE(w.showBorder);
    EXPECT_TRUE(w.showIcons);
    EXPECT_FALSE(w.sizeable);
    EXPECT_FALSE(w.fullscreen);
    EXPECT_EQ(w.regionScale, 1.0);
    EXPECT_EQ(w.colour, 16777215);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DisplayStart, SettingsStyleTheWindowAndTheDevice) {
    CSettings& s = game.settings;
    s.Scaling = 200;
    s.NoBorder = true;
    s.NoButtons = true;
    s.Sizeable = true;
    s.WindowColor = 255;
    s.Interpolate = true;
    s.VSync = true;
    if (!Start()) GTEST_SKIP() << "no headless device";
    const RWindowState& w = WindowState();
    EXPECT_FALSE(w.showBorder);
    EXPECT_FALSE(w.showIcons);
    EXPECT_TRUE(w.sizeable);
    EXPECT_EQ(w.regionScale, 2.0);
    EXPECT_EQ(w.colour, 255);
    EXPECT_TRUE(Display().states.interpolation);
    EXPECT_TRUE(Display().vsync);
}

TEST_F(DisplayStart, ResolutionCodesChooseTheDisplayMode) {
    struct Case {
        int32_t depth, resolution, frequency;
        platform::RDisplayMode expected;
    };
    const Case cases[] = {
        {1, 3, 1, {800, 600, 16, 60}},  // every code known
        {0, 2, 0, {640, 480, 32, 60}},  // unknown codes keep the desktop's value
        {2, 9, 7, {1024, 768, 32, 60}}, // codes out of range change nothing
        {1, 3, 2, {1024, 768, 32, 60}}, // 70 Hz is not a mode of this display: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution * 100 + c.frequency);
        game.settings.ChangeResolution = true;
        game.settings.ColorDepth = c.depth;
        game.settings.Resolution = c.resolution;
        game.settings.Frequency = c.frequency;
        if (!Start()) GTEST_SKIP() << "no headless device";
        EXPECT_EQ(Window_Platform().DisplayMode(), c.expected);
        Runner_DisplayEnd();
        world.reset();
    }
}

TEST_F(DisplayStart, PicturesGetTheirTexturesAndLoseThemAtTheEnd) {
    auto sprite = std::make_unique<CSprite>();
    sprite->images.emplace_back(33, 20);
    sprite->images.emplace_back(4, 4);
    game.sprites.Append(std::move(sprite), "spr");
    if (!Start()) GTEST_SKIP() << "no headless device";
    const CSprite& s = *game.sprites.Get(0);
    ASSERT_EQ(s.textures.size(), 2u);
    for (int32_t id : s.textures) EXPECT_TRUE(Textures().Exists(id));
    EXPECT_DOUBLE_EQ(Textures().WidthFactor(s.textures[0]), 33.0 / 64.0);
    Runner_DisplayEnd();
    EXPECT_EQ(Display().device, nullptr);
    EXPECT_EQ(Textures().Count(), 0);
}

} // namespace
