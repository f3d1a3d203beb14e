// The drawing actions and the grid drawing: what they draw on the headless device, compared
// with the drawing functions they stand for, relative to the caller or not, and the messages
// of missing resources.
#include "Paint_Fixture.h"

#include "data/Game_Data.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "script/Code_Function.h"

#include <filesystem>

namespace quarrow::test {
namespace {

// Drawing actions are checked through a fixture that owns one caller instance, created on first
// use and placed at (2, 3). Act runs script code in that instance and raises the relative flag
// only for that one call. After clears the screen to black first and returns what the code drew,
// so each case can compare an action's screen pixel for pixel with plain drawing code. A relative
// action is expected to match the plain call shifted by (2, 3). Collected errors must stay empty,
// or hold the expected missing-resource messages.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Colours are 0xAARRGGBB, the same layout the screen pixels use below, where a plain green pixel
// reads 0xFF008000.
constexpr uint32_t kRed = 0xFFFF0000u;

class ActionDraw : public PaintTest {
  protected:
    // Built once per test: the first call adds the object, starts, and places the instance, and
    // later calls return the same pointer. Tests call it before touching World().
    CInstance* Self() {
        if (!self_) {
            const int o = AddObject("caller");
            Start();
            self_ = Place(o, 2, 3);
        }
        return self_;
    }
    // Self runs before the flag is set, so creating the caller never sees it. The flag is put back
    // to false after the run, so later calls draw absolute by default.
    RValue Act(const std::string& call, bool relative = false) {
        Self();
        ArgumentRelative() = relative;
        RValue r = Run(Self(), call);
        ArgumentRelative() = false;
        return r;
    }
    // The screen after `code`, drawn on a cleared screen.
    RImage After(const std::string& code, bool relative = false) {
        // The clear always runs absolute, so both screens start black and compare equal only on
        // what the code drew.
        Act("draw_clear(c_black)");
        Act(code, relative);
        return Screen();
    }
    // Matches a substring of any collected error, in any order.
    bool ErrorsContain(const std::string& text) const {
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    // Null until Self first runs.
    CInstance* self_ = nullptr;
};

TEST_F(ActionDraw, ShapesAsTheirDrawingFunctions) {
    // The action's last rectangle argument works the other way round from draw_rectangle's outline
    // flag: 1 matches a filled rectangle, and 0.4 matches an outline. Relative, (1, 1, 5, 4)
    // becomes (3, 4, 7, 7).
    struct Case {
        const char* action;
        bool relative;
        const char* same; // drawing functions giving the same screen
    } cases[] = {
        {"action_color(c_red); action_draw_rectangle(1, 1, 5, 4, 1)", false,
         "draw_set_color(c_red); draw_rectangle(1, 1, 5, 4, 0)"},
        {"action_color(c_red); action_draw_rectangle(1, 1, 5, 4, 0.4)", true,
         "draw_set_color(c_red); draw_rectangle(3, 4, 7, 7, 1)"},
        {"action_color(c_lime); action_draw_ellipse(0, 0, 9, 7, 1)", true,
         "draw_set_color(c_lime); draw_ellipse(2, 3, 11, 10, 0)"},
        {"action_draw_gradient_hor(0, 0, 9, 5, c_red, c_blue)", false,
         "draw_rectangle_color(0, 0, 9, 5, c_red, c_blue, c_blue, c_red, 0)"},
        {"action_draw_gradient_vert(0, 0, 9, 5, c_red, c_blue)", true,
         "draw_rectangle_color(2, 3, 11, 8, c_red, c_red, c_blue, c_blue, 0)"},
        {"action_draw_ellipse_gradient(0, 0, 12, 9, c_white, c_blue)", false,
         "draw_ellipse_color(0, 0, 12, 9, c_white, c_blue, 0)"},
        {"action_color(c_yellow); action_draw_line(0, 0, 9, 4)", true,
         "draw_set_color(c_yellow); draw_line(2, 3, 11, 7)"},
        {"action_color(c_aqua); action_draw_arrow(0, 0, 12, 6, 4)", true,
         "draw_set_color(c_aqua); draw_arrow(2, 3, 14, 9, 4)"},
    };
    for (const Case& c : cases) {
        const RImage want = After(c.same);
        const RImage got = After(c.action, c.relative);
        EXPECT_EQ(got, want) << c.action << "\n" << Diff(got, want);
        // A blank 16 by 12 black screen would also match a blank want, so each case must draw
        // something.
        EXPECT_NE(got, Filled(16, 12, 0xFF000000u)) << c.action;
    }
    EXPECT_TRUE(errors.empty());
}

// Score 12 and lives 3 feed the expected texts: "S" gives "S12", and a relative life label at x 1
// lands at (3, 3) reading "L3".
TEST_F(ActionDraw, TextScoreLivesAndValues) {
    Self();
    World().score = 12;
    World().lives = 3;
    struct Case {
        const char* action;
        bool relative;
        const char* same;
    } cases[] = {
        {"action_draw_text(\"Hi#x\", 0, 0)", true, "draw_text(2, 3, \"Hi#x\")"},
        {"action_draw_text_transformed(\"ab\", 1, 1, 2, 1, 0)", false,
         "draw_text_transformed(1, 1, \"ab\", 2, 1, 0)"},
        {"action_draw_score(0, 0, \"S\")", false, "draw_text(0, 0, \"S12\")"},
        {"action_draw_life(1, 0, \"L\")", true, "draw_text(3, 3, \"L3\")"},
        {"action_draw_variable(3.0, 0, 0)", false, "draw_text(0, 0, \"3\")"},
        {"action_draw_variable(3.14159, 0, 0)", false, "draw_text(0, 0, \"3.14\")"},
        {"action_draw_variable(2.5, 0, 0)", false, "draw_text(0, 0, \"2.50\")"},
        {"action_draw_variable(-7, 0, 0)", false, "draw_text(0, 0, \"-7\")"},
        {"action_draw_variable(\"1.5x\", 0, 0)", false, "draw_text(0, 0, \"1.5x\")"},
    };
    for (const Case& c : cases) {
        // Both sides set white first, so the text colour is the same before comparing.
        const RImage want = After("draw_set_color(c_white);" + std::string(c.same));
        const RImage got = After("action_color(c_white);" + std::string(c.action), c.relative);
        EXPECT_EQ(got, want) << c.action << "\n" << Diff(got, want);
        EXPECT_NE(got, Filled(16, 12, 0xFF000000u)) << c.action;
    }
    // The font and its alignment.
    Act("action_font(-1, 2)");
    EXPECT_EQ(TextState().halign, kAlignRight);
    Act("action_font(-1, 7)");
    EXPECT_EQ(TextState().halign, kAlignLeft);
    EXPECT_TRUE(errors.empty());
}

// The caller's image_index of 1.7 only matters for the negative-subimage case, which floors it to
// 1.
TEST_F(ActionDraw, SpritesBackgroundsAndLifeImages) {
    const int spr = Sprite(2, 1, 0, 0, {{kRed, kRed}, {kWhite, kWhite}});
    const int back = Background(2, 1, {kWhite, kRed});
    const std::string s = std::to_string(spr), b = std::to_string(back);
    Self()->image_index = 1.7;
    struct Case {
        std::string action;
        bool relative;
        std::string same;
    } cases[] = {
        {"action_draw_sprite(" + s + ", 1, 1, 0)", false, "draw_sprite(" + s + ", 0, 1, 1)"},
        {"action_draw_sprite(" + s + ", 1, 1, 1.9)", true, "draw_sprite(" + s + ", 1, 3, 4)"},
        // A negative subimage: the caller's, floored.
        {"action_draw_sprite(" + s + ", 0, 0, -1)", false, "draw_sprite(" + s + ", 1, 0, 0)"},
        {"action_draw_background(" + b + ", 1, 1, 0)", true, "draw_background(" + b + ", 3, 4)"},
        {"action_draw_background(" + b + ", 1, 0, 1)", false,
         "draw_background_tiled(" + b + ", 1, 0)"},
        {"lives = 3; action_draw_life_images(0, 0, " + s + ")", true,
         "for (i = 0; i < 3; i += 1) draw_sprite(" + s + ", 0, 2 + 2 * i, 3)"},
        {"lives = 0; action_draw_life_images(0, 0, " + s + ")", false, "draw_point(20, 20)"},
    };
    for (const Case& c : cases) {
        // The var declares the loop variable of the life images case and changes nothing for the
        // others.
        const RImage want = After("var i;" + c.same);
        const RImage got = After(c.action, c.relative);
        EXPECT_EQ(got, want) << c.action << "\n" << Diff(got, want);
    }
    EXPECT_TRUE(errors.empty());
    // Resource index 9 exists for neither kind. The last case left lives at 0, so the life images
    // call draws nothing, and only the two draw calls report.
    const RImage none = After("action_draw_sprite(9, 0, 0, 0); action_draw_background(9, 0, 0, 1);"
                              "action_draw_life_images(0, 0, 9)");
    EXPECT_EQ(none, Filled(16, 12, 0xFF000000u));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(ErrorsContain("Trying to draw a non-existing sprite."));
    EXPECT_TRUE(ErrorsContain("Trying to draw a non-existing background."));
}

// Bar colour 0 blends red to yellow over health 0 to 50 and yellow to lime over 50 to 100, so 25
// and 75 each sit halfway, at 0.5.
TEST_F(ActionDraw, HealthBarColours) {
    Self();
    struct Case {
        double health;
        const char* action;
        bool relative;
        const char* same;
    } cases[] = {
        // Bar colour 0 runs from red through yellow to lime; no background for index 0.
        {25, "action_draw_health(0, 0, 9, 3, 0, 0)", false,
         "draw_healthbar(0, 0, 9, 3, 25, 0, merge_color(c_red, c_yellow, 0.5),"
         "merge_color(c_red, c_yellow, 0.5), 0, 0, 1)"},
        {75, "action_draw_health(0, 0, 9, 3, 0, 0)", false,
         "draw_healthbar(0, 0, 9, 3, 75, 0, merge_color(c_yellow, c_lime, 0.5),"
         "merge_color(c_yellow, c_lime, 0.5), 0, 0, 1)"},
        // Colour 1 through grey; a silver background under a grey bar, relative.
        {50, "action_draw_health(0, 0, 9, 3, 1, 1)", false,
         "draw_healthbar(0, 0, 9, 3, 50, c_black, c_gray, c_gray, 0, 1, 1)"},
        {40, "action_draw_health(0, 0, 9, 3, 3, 3)", true,
         "draw_healthbar(2, 3, 11, 6, 40, c_silver, c_gray, c_gray, 0, 1, 1)"},
        {100, "action_draw_health(0, 0, 9, 3, 16, 17)", false,
         "draw_healthbar(0, 0, 9, 3, 100, c_aqua, c_aqua, c_aqua, 0, 1, 1)"},
        {60, "action_draw_health(0, 0, 9, 3, 12, 12)", false,
         "draw_healthbar(0, 0, 9, 3, 60, c_lime, c_red, c_red, 0, 1, 1)"},
    };
    for (const Case& c : cases) {
        // health is set before both screens, since the want code passes it explicitly and the
        // action reads it from the world.
        World().health = c.health;
        const RImage want = After(c.same);
        const RImage got = After(c.action, c.relative);
        EXPECT_EQ(got, want) << c.action << "\n" << Diff(got, want);
    }
    // The bar of colour 0 at 25 is orange: red with half of yellow's green.
    World().health = 25;
    const RImage got = After("action_draw_health(0, 0, 9, 3, 0, 0)");
    // The mask keeps alpha and red, which must both be full.
    EXPECT_EQ(got.At(1, 1) & 0xFFFF0000u, 0xFFFF0000u);
    // Green is half of yellow's 255, about 128.
    EXPECT_NEAR(double((got.At(1, 1) >> 8) & 0xFF), 128, 1);
    EXPECT_EQ(got.At(1, 1) & 0xFF, 0u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ActionDraw, GridCellsRedAndGreen) {
    Self();
    // From the expected rectangles: left 1, top 1, three columns, two rows, 4 by 4 cells, giving
    // columns at x 1, 5, 9 and rows at y 1, 5.
    const int g = World().gridTable.Create(1, 1, 3, 2, 4, 4);
    // Column 1, row 0 is the rectangle (5, 1, 9, 5), the only red one.
    World().gridTable.Get(g)->Cell(1, 0) = kCellForbidden;
    const RImage got = After("mp_grid_draw(" + std::to_string(g) + ")");
    const RImage want =
        After("draw_rectangle_color(1, 1, 5, 5, c_green, c_green, c_green, c_green, 0);"
              "draw_rectangle_color(1, 5, 5, 9, c_green, c_green, c_green, c_green, 0);"
              "draw_rectangle_color(5, 1, 9, 5, c_red, c_red, c_red, c_red, 0);"
              "draw_rectangle_color(5, 5, 9, 9, c_green, c_green, c_green, c_green, 0);"
              "draw_rectangle_color(9, 1, 13, 5, c_green, c_green, c_green, c_green, 0);"
              "draw_rectangle_color(9, 5, 13, 9, c_green, c_green, c_green, c_green, 0)");
    EXPECT_EQ(got, want) << Diff(got, want);
    // (6, 2) falls in the forbidden cell and (2, 2) in the first free cell.
    EXPECT_EQ(got.At(6, 2), kRed);
    EXPECT_EQ(got.At(2, 2), 0xFF008000u);
    // Drawing a grid that does not exist leaves the screen black and adds no error.
    EXPECT_EQ(After("mp_grid_draw(7)"), Filled(16, 12, 0xFF000000u));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ActionDraw, SnapshotAndFullScreen) {
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / "quarrow_action_snapshot.png";
    // Removing the file first means its existence afterwards proves this snapshot wrote it.
    std::filesystem::remove(file);
    After("draw_set_color(c_red); draw_rectangle(0, 0, 3, 3, 0)");
    Act("action_snapshot(\"" + file.string() + "\")");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    std::filesystem::remove(file);
    Act("action_snapshot(\"\")");
    EXPECT_TRUE(ErrorsContain("Trying to save screen to empty image file name."));

    // Repeating 2 leaves fullscreen on, so 2 sets it rather than toggling. 0 turns it off, 5 turns
    // it on, and 1 turns it off from on.
    Act("action_fullscreen(2)");
    EXPECT_TRUE(WindowState().fullscreen);
    Act("action_fullscreen(2)");
    EXPECT_TRUE(WindowState().fullscreen);
    Act("action_fullscreen(0)");
    EXPECT_FALSE(WindowState().fullscreen);
    Act("action_fullscreen(5)");
    EXPECT_TRUE(WindowState().fullscreen);
    Act("action_fullscreen(1)");
    EXPECT_FALSE(WindowState().fullscreen);
}

} // namespace
} // namespace quarrow::test
