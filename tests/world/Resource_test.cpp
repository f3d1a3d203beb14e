// The resource functions that inspect resources and run scripts by index.
#include "Script_Helper.h"
#include "World_Fixture.h"

#include "runner/Function_Resource.h"
#include "script/Code_Function.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Test scripts are cleared before the base fixture tears down, so scripts added with AddTestScript
// in one test are not left for the next.
class Resources : public WorldTest {
  protected:
    void TearDown() override {
        ClearTestScripts();
        WorldTest::TearDown();
    }
};

TEST_F(Resources, PropertiesNamesAndMissingResources) {
    const int spr = AddSprite(24, 10, 3, 4, 2);
    game.sprites.Get(spr)->bbox = RBox{1, 2, 20, 9};
    // Sprite 1 is an empty sprite, whose width and height read as 1; sprite 2 is a null slot, so
    // it does not exist, its name reads "<undefined>" and its width -1.
    game.sprites.Append(std::make_unique<CSprite>(), "empty");
    game.sprites.Append(nullptr, "");
    const int base = AddObject("base", spr);
    // The child has no sprite and takes object 0 as parent, so object_get_parent(1) gives 0 and
    // object_is_ancestor(1, 0) gives 1.
    const int sub = AddObject("sub", -1, base);
    CObject* o = game.objects.Get(sub);
    o->depth = -3;
    o->solid = true;
    // The mask is sprite 0, so object_get_mask(1) returns 0.
    o->mask = spr;
    auto path = std::make_unique<CPath>();
    // Two points only: asking for point 2 gives 0, while a missing path 3 gives -1.
    path->points = {{1, 2, 50}, {3, 4, 100}};
    path->closed = false;
    game.paths.Append(std::move(path), "pth");
    // Only font 0 exists, so font 1 reads an empty name and size -1; font 0's size is never set
    // here yet reads 12.
    auto font = std::make_unique<CFont>();
    font->name = "Arial";
    font->bold = true;
    game.fonts.Append(std::move(font), "fnt");
    Start();
    CInstance* a = Place(base);
    struct Case {
        std::string code;
        std::string result;
    } cases[] = {
        {"sprite_exists(0)", "1"},
        {"sprite_exists(2)", "0"},
        {"sprite_exists(9)", "0"},
        {"sprite_get_name(0)", "\"spr0\""},
        {"sprite_name(2)", "\"<undefined>\""},
        {"sprite_get_number(0)", "2"},
        {"sprite_get_width(0)", "24"},
        {"sprite_get_width(1)", "1"},
        {"sprite_get_height(1)", "1"},
        {"sprite_get_width(2)", "-1"},
        {"sprite_get_xoffset(0)", "3"},
        {"sprite_get_yoffset(0)", "4"},
        {"sprite_get_bbox_left(0)", "1"},
        {"sprite_get_bbox_bottom(0)", "9"},
        {"object_get_name(1)", "\"sub\""},
        {"object_name(7)", "\"<undefined>\""},
        {"object_get_parent(1)", "0"},
        {"object_get_parent(0)", "-1"},
        {"object_get_parent(5)", "-1"},
        {"object_get_depth(1)", "-3"},
        {"object_get_solid(1)", "1"},
        {"object_get_visible(1)", "1"},
        {"object_get_mask(1)", "0"},
        {"object_get_sprite(0)", "0"},
        {"object_is_ancestor(1, 0)", "1"},
        {"object_is_ancestor(0, 1)", "0"},
        {"object_is_ancestor(1, 1)", "0"},
        {"object_is_ancestor(9, 0)", "-1"},
        {"path_exists(0)", "1"},
        {"path_get_number(0)", "2"},
        {"path_get_closed(0)", "0"},
        {"path_get_point_x(0, 1)", "3"},
        {"path_get_point_speed(0, 0)", "50"},
        {"path_get_point_y(0, 2)", "0"},
        {"path_get_point_y(3, 0)", "-1"},
        {"font_get_fontname(0)", "\"Arial\""},
        {"font_get_fontname(1)", "\"\""},
        {"font_get_bold(0)", "1"},
        {"font_get_size(0)", "12"},
        {"font_get_size(1)", "-1"},
        {"room_exists(0)", "1"},
        {"room_get_name(0)", "\"room0\""},
        {"timeline_exists(0)", "0"},
        {"timeline_name(0)", "\"<undefined>\""},
        {"sound_get_kind(0)", "-1"},
        {"background_get_width(0)", "-1"},
    };
    for (const Case& c : cases) {
        const RValue v = Run(a, "return " + c.code);
        // Strings are quoted so that a string result never matches a real one, and reals are cut
        // to int, so 0.5 would read "0".
        const std::string got =
            v.IsString() ? "\"" + std::string(v.Str()) + "\"" : std::to_string(int(v.Real()));
        EXPECT_EQ(got, c.result) << c.code;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Resources, ScriptsByIndex) {
    const int obj = AddObject("obj");
    Start();
    // With script_execute(0, 1, ..., 15) the fifteen values fill argument0 to argument14, giving 1
    // and 15; argument15 is unset and reads 0, and x is 9 from Place(obj, 9), hence "1/15/0/9".
    AddTestScript("scr_a", "return string(argument0) + \"/\" + string(argument14) + \"/\" + "
                           "string(argument15) + \"/\" + string(x)");
    AddTestScript("scr_bad", "return undefined_thing");
    CInstance* a = Place(obj, 9);
    EXPECT_EQ(Run(a, "return script_get_text(0)").Str().substr(0, 23), "return string(argument0");
    EXPECT_EQ(Run(a, "return script_get_name(1) + script_name(2)").Str(), "scr_bad<undefined>");
    // Script 1 exists and script 2 does not, so 1 + 0 * 10 gives 1.
    EXPECT_EQ(Run(a, "return script_exists(1) + script_exists(2) * 10").Real(), 1);
    EXPECT_EQ(
        Run(a, "return script_execute(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)").Str(),
        "1/15/0/9");
    // The caller's own arguments are untouched.
    ArgumentSlots()[0] = RValue(5.0);
    Run(a, "script_execute(0, 1)");
    EXPECT_EQ(ArgumentSlots()[0].Real(), 5);
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Both errors are recorded in order: first the missing index 7, then the undefined variable
    // inside scr_bad, reported under the script's name.
    Run(a, "script_execute(7); script_execute(1)");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("||Trying to execute non-existing script."), std::string::npos);
    EXPECT_NE(errors[1].find("In script scr_bad:"), std::string::npos) << errors[1];
}

} // namespace
