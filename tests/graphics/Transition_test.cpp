// Room transitions on the headless device: frames of the built-in kinds computed by hand,
// preparing from the old room and performing over the frames, transitions defined by
// scripts and their messages.
#include "../world/Paint_Fixture.h"
#include "../world/Script_Helper.h"

#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Transition.h"
#include "world/Run_Main.h"

#include <array>

namespace quarrow::test {
namespace {

constexpr int32_t kW = 8, kH = 6;

// The two rooms' images: distinct in every pixel and from each other.
uint32_t Old(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(10 + 20 * x) << 16 | uint32_t(10 + 30 * y);
}
uint32_t New(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(15 + 20 * x) | uint32_t(15 + 30 * y) << 8;
}

class TransitionTest : public PaintTest {
  protected:
    void SetUp() override {
        PaintTest::SetUp();
        if (!d) return;
        Use(kW, kH);
        const int o = AddObject("caller");
        Start();
        self_ = Place(o);
        from_ = Painted(Old);
        to_ = Painted(New);
    }
    void TearDown() override {
        ClearTestScripts();
        PaintTest::TearDown();
    }
    // A surface of the region's size holding the image.
    int32_t Painted(uint32_t (*pixel)(int32_t, int32_t)) {
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) words.push_back(pixel(x, y));
        const int spr = Sprite(kW, kH, 0, 0, {words});
        const int32_t s = Surface_Create(kW, kH);
        EXPECT_TRUE(Surface_SetTarget(s));
        Run(self_, "draw_sprite(" + std::to_string(spr) + ", 0, 0, 0)");
        Surface_ResetTarget();
        return s;
    }
    RValue Do(const std::string& code) { return Run(self_, code); }
    double Real(const std::string& expression) { return Do("return " + expression).Real(); }

    CInstance* self_ = nullptr;
    int32_t from_ = -1, to_ = -1;
};

// A frame by hand: each pixel marked 'n' shows the new image moved by (ndx, ndy), each 'o'
// the old one moved by (odx, ody).
struct RFrame {
    int32_t kind;
    double f;
    int32_t steps;
    int32_t ndx, ndy, odx, ody;
    std::array<const char*, kH> rows;
};

TEST_F(TransitionTest, FramesOfTheBuiltInKinds) {
    const char* kLeft = "nnnnoooo";
    const char* kRight = "oooonnnn";
    const char* kNew = "nnnnnnnn";
    const char* kOld = "oooooooo";
    const RFrame frames[] = {
        // Create from a side: half of the new image at f = 0.5.
        {1, 0.5, 4, 0, 0, 0, 0, {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}},
        {2, 0.5, 4, 0, 0, 0, 0, {kRight, kRight, kRight, kRight, kRight, kRight}},
        {3, 0.5, 4, 0, 0, 0, 0, {kNew, kNew, kNew, kOld, kOld, kOld}},
        {4, 0.5, 4, 0, 0, 0, 0, {kOld, kOld, kOld, kNew, kNew, kNew}},
        // From the centre: 4 x 3 at ((8 - 4) / 2, (6 - 3) / 2) = (2, 1.5), which rounds to
        // the even 2.
        {5, 0.5, 4, 0, 0, 0, 0, {kOld, kOld, "oonnnnoo", "oonnnnoo", "oonnnnoo", kOld}},
        // Shifts: the new image moves in over the old one.
        {6, 0.5, 4, -4, 0, 0, 0, {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}},
        {7, 0.5, 4, 4, 0, 0, 0, {kRight, kRight, kRight, kRight, kRight, kRight}},
        {8, 0.5, 4, 0, -3, 0, 0, {kNew, kNew, kNew, kOld, kOld, kOld}},
        {9, 0.5, 4, 0, 3, 0, 0, {kOld, kOld, kOld, kNew, kNew, kNew}},
        {6,
         0.25,
         4,
         -6,
         0,
         0,
         0,
         {"nnoooooo", "nnoooooo", "nnoooooo", "nnoooooo", "nnoooooo", "nnoooooo"}},
        // Pushes: the old image moves out as well.
        {14, 0.5, 4, -4, 0, 4, 0, {kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}},
        {15, 0.5, 4, 4, 0, -4, 0, {kRight, kRight, kRight, kRight, kRight, kRight}},
        {16, 0.5, 4, 0, -3, 0, 3, {kNew, kNew, kNew, kOld, kOld, kOld}},
        {17, 0.5, 4, 0, 3, 0, -3, {kOld, kOld, kOld, kNew, kNew, kNew}},
        // Interlaced over 4 steps: strips 2 wide (or 1.5 high, rounded to 2) every 4 pixels
        // (3 rows); in the second half the rest comes in from the side.
        {10,
         0.5,
         4,
         0,
         0,
         0,
         0,
         {"nnoonnoo", "nnoonnoo", "nnoonnoo", "nnoonnoo", "nnoonnoo", "nnoonnoo"}},
        {10,
         0.75,
         4,
         0,
         0,
         0,
         0,
         {"nnnnnnoo", "nnnnnnoo", "nnnnnnoo", "nnnnnnoo", "nnnnnnoo", "nnnnnnoo"}},
        {11,
         0.25,
         4,
         0,
         0,
         0,
         0,
         {"oooonnoo", "oooonnoo", "oooonnoo", "oooonnoo", "oooonnoo", "oooonnoo"}},
        {12, 0.25, 4, 0, 0, 0, 0, {kNew, kNew, kOld, kNew, kNew, kOld}},
        {13, 0.75, 4, 0, 0, 0, 0, {kNew, kNew, kOld, kNew, kNew, kNew}},
        {10, 1, 4, 0, 0, 0, 0, {kNew, kNew, kNew, kNew, kNew, kNew}},
        // Turns, full size at the end.
        {18, 1, 4, 0, 0, 0, 0, {kNew, kNew, kNew, kNew, kNew, kNew}},
        {19, 1, 4, 0, 0, 0, 0, {kNew, kNew, kNew, kNew, kNew, kNew}},
        {1, 0, 4, 0, 0, 0, 0, {kOld, kOld, kOld, kOld, kOld, kOld}},
    };
    for (const RFrame& fr : frames) {
        Draw_Clear(kBlack);
        Transition_DrawFrame(fr.kind, from_, to_, fr.steps, fr.f);
        RImage want = Filled(kW, kH, kBlack);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                want.At(x, y) = fr.rows[size_t(y)][x] == 'n' ? New(x - fr.ndx, y - fr.ndy)
                                                             : Old(x - fr.odx, y - fr.ody);
        EXPECT_EQ(Screen(), want) << "kind " << fr.kind << " at " << fr.f << "\n"
                                  << Diff(Screen(), want);
    }
    EXPECT_TRUE(errors.empty());
}

// Blends by alpha: within 2 of the exact mix in each channel (the alpha byte is rounded and
// the device blends in eight bits).
TEST_F(TransitionTest, FramesThatBlend) {
    struct Case {
        int32_t kind;
        double f;
        double oldShare, newShare; // over black
    };
    const Case cases[] = {{20, 0.5, 0.5, 0.5}, {20, 0.25, 0.75, 0.25}, {21, 0.25, 0.5, 0},
                          {21, 0.75, 0, 0.5},  {21, 0.5, 0, 0},        {21, 1, 0, 1}};
    for (const Case& c : cases) {
        Draw_Clear(0xFFFFFFFFu); // kind 21 clears to black itself; 20 covers it
        Transition_DrawFrame(c.kind, from_, to_, 4, c.f);
        const RImage got = Screen();
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                uint32_t want = 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8) {
                    const double o = double((Old(x, y) >> sh) & 0xFF),
                                 n = double((New(x, y) >> sh) & 0xFF);
                    want |= uint32_t(std::lround(o * c.oldShare + n * c.newShare)) << sh;
                }
                EXPECT_TRUE(Near(got.At(x, y), want, 2))
                    << "kind " << c.kind << " at " << c.f << " (" << x << ", " << y << ") got "
                    << Hex(got.At(x, y)) << " want " << Hex(want);
            }
    }
}

// Turning at f = 0.25: a = pi, the new image at a quarter of its size turned half round with
// its centre at the region's centre: it covers the 2 x 2 pixels about (4, 3); nothing else
// changes.
TEST_F(TransitionTest, TurningKeepsTheNewImageCentred) {
    for (int32_t kind : {18, 19}) {
        Draw_Clear(kBlack);
        Transition_DrawFrame(kind, from_, to_, 4, 0.25);
        const RImage got = Screen();
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const bool centre = (x == 4 || x == 5) && (y == 3 || y == 4);
                if (centre) {
                    EXPECT_NE(got.At(x, y), Old(x, y)) << kind << " (" << x << ", " << y << ")";
                    EXPECT_EQ(got.At(x, y) & 0x00FF0000u, 0u) << kind; // a pixel of the new
                } else {
                    EXPECT_EQ(got.At(x, y), Old(x, y)) << kind << " (" << x << ", " << y << ")";
                }
            }
    }
}

// Through the room change's two calls: prepare draws the old room (its draw events run though
// the change is pending) and makes the new surface the target, which the new room's drawing
// lands in; perform presents steps + 1 frames and frees both surfaces.
TEST_F(TransitionTest, PreparedFromTheRoomAndPerformedOverStepsPlusOneFrames) {
    Surface_Free(from_);
    Surface_Free(to_);
    int32_t seen = 0;
    World().hooks.drawRoom = [&seen] {
        Draw_Clear(0xFFFF0000u);
        seen = World().pendingChange;
    };
    std::vector<uint32_t> presented;
    Transitions().present = [&] { presented.push_back(Screen().At(0, 0)); };
    World().pendingChange = 3;
    World().transitionSteps = 4;
    Transition_Prepare(20);
    EXPECT_EQ(seen, kChangeNone);
    EXPECT_EQ(World().pendingChange, 3);
    const int32_t target = Surfaces().target;
    ASSERT_GE(target, 0);
    Draw_Clear(0xFF0000FFu); // the new room
    EXPECT_EQ(Screen(), Filled(kW, kH, kBlack));
    Transition_Perform();
    ASSERT_EQ(presented.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const uint32_t blue = uint32_t(std::lround(255 * i / 4.0));
        EXPECT_TRUE(Near(presented[i], 0xFF000000u | (255 - blue) << 16 | blue, 2))
            << i << ": " << Hex(presented[i]);
    }
    EXPECT_EQ(Surfaces().target, -1);
    for (int32_t s = 0; s < int32_t(Surfaces().table.size()); ++s) EXPECT_FALSE(Surface_Exists(s));

    // Steps of 0 count as 1: the frames at 0 and 1.
    presented.clear();
    Do("transition_steps = 0");
    EXPECT_EQ(World().transitionSteps, 1);
    Transition_Prepare(1);
    Transition_Perform();
    EXPECT_EQ(presented.size(), 2u);

    // Without a transition: the frame as drawn, once, and no surface made.
    presented.clear();
    Transition_Prepare(0);
    Transition_Prepare(22);
    EXPECT_EQ(Surfaces().target, -1);
    Draw_Clear(0xFF00FF00u);
    Transition_Perform();
    EXPECT_EQ(presented, std::vector<uint32_t>{0xFF00FF00u});
    for (int32_t s = 0; s < int32_t(Surfaces().table.size()); ++s) EXPECT_FALSE(Surface_Exists(s));
    EXPECT_TRUE(errors.empty());
}

// A prepare that no perform took (the new room did not draw) is dropped by the next one: its
// surfaces do not pile up and do not keep the drawing. At the game's end there is no prepare.
TEST_F(TransitionTest, UnperformedTransitionsDoNotPileUp) {
    Surface_Free(from_);
    Surface_Free(to_);
    World().hooks.drawRoom = [] { Draw_Clear(0xFFFF0000u); };
    Transition_Prepare(3);
    Transition_Prepare(3);
    int live = 0;
    for (int32_t s = 0; s < int32_t(Surfaces().table.size()); ++s) live += Surface_Exists(s);
    EXPECT_EQ(live, 2);
    for (int32_t change : {kChangeEndGame, kChangeAbort}) {
        World().pendingChange = change;
        Transition_Prepare(3);
        EXPECT_EQ(Surfaces().target, -1);
        live = 0;
        for (int32_t s = 0; s < int32_t(Surfaces().table.size()); ++s) live += Surface_Exists(s);
        EXPECT_EQ(live, 0);
    }
    World().pendingChange = kChangeNone;
    World().automaticDraw = false;
    Transition_Prepare(3);
    EXPECT_EQ(Surfaces().target, -1);
}

TEST_F(TransitionTest, DefinedKindsAndWhatTheyName) {
    AddTestScript("tr_mark", "global.trace += string(argument4) + \" \"");
    const std::pair<std::string, double> cases[] = {
        {"transition_exists(1)", 1},
        {"transition_exists(21)", 1},
        {"transition_exists(0)", 0},
        {"transition_exists(22)", 0},
        {"transition_define(0, \"tr_mark\")", 0},
        {"transition_define(1000000, \"tr_mark\")", 0},
        {"transition_define(23, \"no_such_name\")", 0},
        {"transition_exists(23)", 0},
        {"transition_define(22, \"tr_mark\")", 1},
        {"transition_exists(22)", 1},
        {"transition_define(999999, \"tr_mark\")", 1},
        {"transition_exists(999999)", 1},
        // A built-in function's name resolves too: stored, never called.
        {"transition_define(30, \"sin\")", 1},
        {"transition_exists(30)", 1},
    };
    for (const auto& [expression, want] : cases) EXPECT_EQ(Real(expression), want) << expression;
    EXPECT_EQ(Transitions().custom.at(30).function, FindBuiltInFunction("sin"));

    // Replacing the built-in blend: the script draws each frame, with (old, new, w, h, f).
    AddTestScript("tr_swap", "global.trace += string(argument0) + string(argument1) + "
                             "string(argument2) + \"x\" + string(argument3) + \":\" + "
                             "string(argument4) + \" \"; draw_surface(argument1, 0, 0)");
    EXPECT_EQ(Real("transition_define(20, \"tr_swap\")"), 1);
    ClearTrace();
    std::vector<uint32_t> presented;
    Transitions().present = [&] { presented.push_back(Screen().At(0, 0)); };
    World().hooks.drawRoom = [] { Draw_Clear(0xFFFF0000u); };
    World().transitionSteps = 2;
    Transition_Prepare(20);
    const std::string ids =
        std::to_string(Transitions().oldSurface) + std::to_string(Transitions().newSurface);
    Draw_Clear(0xFF0000FFu);
    Transition_Perform();
    EXPECT_EQ(Trace(), ids + "8x6:0 " + ids + "8x6:0.50 " + ids + "8x6:1 ");
    EXPECT_EQ(presented, std::vector<uint32_t>(3, 0xFF0000FFu));

    // A built-in function stored for a kind draws nothing.
    ClearTrace();
    presented.clear();
    Draw_Clear(kBlack);
    Transition_Prepare(30);
    Transition_Perform();
    EXPECT_EQ(presented, std::vector<uint32_t>(3, kBlack));
    EXPECT_TRUE(errors.empty());
}

TEST_F(TransitionTest, ScriptErrorsAreReportedAndTheTransitionGoesOn) {
    AddTestScript("tr_bad", "draw_surface(argument1, 0, 0); return no_such_variable");
    Do("transition_define(40, \"tr_bad\")");
    std::vector<uint32_t> presented;
    Transitions().present = [&] { presented.push_back(Screen().At(0, 0)); };
    World().hooks.drawRoom = [] { Draw_Clear(0xFFFF0000u); };
    World().transitionSteps = 1;
    Transition_Prepare(40);
    Draw_Clear(0xFF0000FFu);
    Transition_Perform();
    EXPECT_EQ(presented, std::vector<uint32_t>(2, 0xFF0000FFu));
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors) {
        EXPECT_EQ(e.rfind("ERROR in transition function tr_bad", 0), 0u) << e;
        EXPECT_NE(e.find("no_such_variable"), std::string::npos) << e;
    }
}

} // namespace
} // namespace quarrow::test
