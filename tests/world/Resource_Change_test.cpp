// The resource functions that make, change and delete resources while the game runs: their
// results and messages, image files read and written back, and resources changed or deleted
// by the very event, moment or motion that is using them.
#include "Script_Helper.h"
#include "World_Fixture.h"

#include "../fixtures/Scratch_Folder.h"
#include "data/BM32_PNG.h"
#include "graphics/Graphics_State.h"
#include "script/Function_Math.h"
#include "world/Event_Action.h"
#include "world/Object_Lists.h"
#include "world/Path_Main.h"
#include "world/Run_Main.h"

#include <cmath>
#include <optional>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Opaque colours as pixel words with alpha in the top byte and red, green and blue in the bytes
// below it.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class ResourceChange : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A graphics state is made for each test and dropped after the base TearDown.
        graphics.emplace();
    }
    void TearDown() override {
        WorldTest::TearDown();
        graphics.reset();
    }
    // Starts the game with one instance of an object without events to run code for.
    CInstance* Self() {
        // The first call adds the "caller" object, starts the game and places one instance; later
        // calls return that instance. Resources a test adds before its first call are part of the
        // started game.
        if (!self_) {
            const int o = AddObject("caller");
            Start();
            self_ = Place(o);
        }
        return self_;
    }
    // Runs code with the caller instance as self and other.
    RValue Do(const std::string& code) { return Run(Self(), code); }
    std::string Text(const std::string& code) {
        const RValue v = Do("return " + code);
        return v.IsString() ? std::string(v.Str()) : RealToText(v.Real());
    }
    // The game path of a file in the scratch folder.
    std::string File(const std::string& name) { return (folder.Path() / name).string(); }
    // A PNG file of w x h pixels, pixel (x, y) = colour(x, y).
    template <class F> std::string Png(const std::string& name, int w, int h, F colour) {
        // Fills a bitmap from the colour callback and saves it as PNG in the scratch folder; a
        // failed save is flagged but the path is still returned.
        TBitmap32 image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.SetPixel(x, y, colour(x, y));
        EXPECT_TRUE(PNG_Save(image, File(name)));
        return File(name);
    }

    std::optional<CGraphics> graphics; // no device: textures are refused
    ScratchFolder folder;
    CInstance* self_ = nullptr;
};

// Index 9 is never a resource here. Each call runs alone with the errors cleared; a named case
// must give exactly one error containing its text, and an empty one must give none.
TEST_F(ResourceChange, MissingResourcesGiveTheirMessages) {
    const int spr = AddSprite(4, 4, 0, 0);
    Self();
    struct Case {
        std::string code;
        std::string message; // empty: silently nothing
    } cases[] = {
        {"sprite_add_from_screen(9, 0, 0, 4, 4, 0, 0)", "Trying to add to non-existing sprite."},
        {"sprite_replace(9, \"a.png\", 1, 0, 0, 0, 0)", "Trying to replace non-existing sprite."},
        {"sprite_replace_sprite(9, \"a.quarrowspr\")", "Trying to replace non-existing sprite."},
        {"sprite_delete(9)", "Trying to delete non-existing sprite."},
        {"sprite_duplicate(9)", "Trying to duplicate non-existing sprite."},
        {"sprite_assign(0, 9)", "Error assigning a sprite."},
        {"sprite_assign(5, 0)", "Error assigning a sprite."},
        {"sprite_merge(9, 0)", "Trying to merge to non-existing sprite."},
        {"sprite_merge(0, 9)", "Trying to merge from non-existing sprite."},
        {"sprite_save(9, 0, \"a.png\")", "Trying to save non-existing sprite bitmap."},
        {"sprite_save(0, 0, \"\")", "Trying to save sprite bitmap to empty image file name."},
        {"sprite_save_strip(9, \"a.png\")", "Trying to save non-existing sprite bitmap."},
        {"sprite_save_strip(0, \"\")", "Trying to save sprite bitmap to empty image file name."},
        {"sprite_collision_mask(9, 0, 0, 0, 0, 0, 0, 0, 0)",
         "Trying to set collision mode for non-existing sprite."},
        {"sprite_set_offset(9, 1, 1)", ""},
        {"sprite_set_alpha_from_sprite(0, 9)", ""},
        {"background_replace(9, \"a.png\", 0, 0)", "Trying to replace non-existing background."},
        {"background_replace_background(9, \"a.quarrowbck\")",
         "Trying to replace non-existing background."},
        {"background_delete(9)", "Trying to delete non-existing background."},
        {"background_duplicate(9)", "Trying to duplicate non-existing background."},
        {"background_assign(0, 9)", "Error assigning a background."},
        {"background_save(9, \"a.png\")", "Trying to save non-existing background bitmap."},
        {"background_save(background_create_color(2, 2, 0), \"\")",
         "Trying to save background bitmap to empty image file name."},
        {"path_duplicate(9)", "Trying to duplicate non-existing path."},
        {"path_assign(0, 9)", "Error assigning a path."},
        {"path_append(9, 0)", "Appending to non-existing path."},
        {"path_append(path_add(), 9)", "Appending a non-existing path."},
        {"path_delete(9)", "Trying to delete non-existing path."},
        {"path_add_point(9, 0, 0, 100)", ""},
        {"timeline_delete(9)", "Trying to delete non-existing timeline."},
        {"timeline_moment_add(9, 0, \"x = 1\")", ""},
        {"object_delete(9)", "Trying to delete non-existing object."},
        {"object_set_parent(0, 9)", "Setting a non-existing parent."},
        {"object_set_parent(0, 0)", "Creating a cycle in the parent relation."},
        {"object_set_sprite(9, 0)", ""},
        {"room_duplicate(9)", "Trying to duplicate non-existing room."},
        {"room_assign(0, 9)", "Error assigning a room."},
        {"room_tile_add(0, 9, 0, 0, 1, 1, 0, 0, 0)", "Background does not exist."},
        {"room_set_width(9, 10)", ""},
        {"action_replace_sprite(9, \"a.png\", 1)", "Trying to replace non-existing resource."},
        {"action_replace_sprite(0, \"missing.png\", 1)", "File does not exist."},
        {"action_replace_background(9, \"a.png\")", "Trying to replace non-existing resource."},
    };
    // The cases include one that creates a background first, so only its empty file name fails.
    for (const Case& c : cases) {
        errors.clear();
        Do(c.code);
        if (c.message.empty()) {
            EXPECT_TRUE(errors.empty()) << c.code << ": " << errors.front();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.code;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.code << ": " << errors[0];
    }
    // None of the failing calls touched sprite 0: it still has its one image.
    EXPECT_EQ(game.sprites.Get(spr)->ImageCount(), 1);
}

// New resources are named "__new" plus their kind and the index they got. Sprite 0 and the objects
// "base" and "caller" already exist, so the duplicated sprite is 1 and object_add gives 2.
TEST_F(ResourceChange, NewResourcesTakeTheNextIndexAndTheirNames) {
    AddSprite(4, 4, 0, 0);
    AddObject("base");
    Self();
    struct Case {
        std::string code;
        std::string result;
    } cases[] = {
        {"sprite_get_name(sprite_duplicate(0))", "__newsprite1"},
        {"background_get_name(background_create_color(3, 2, c_red))", "__newbackground0"},
        {"path_get_name(path_add())", "__newpath0"},
        {"timeline_get_name(timeline_add())", "__newtimeline0"},
        {"object_get_name(object_add())", "__newobject2"},
        {"room_get_name(room_add())", "__newroom1"},
        {"path_get_name(path_duplicate(0))", "__newpath1"},
        {"room_get_name(room_duplicate(0))", "__newroom2"},
        {"background_get_name(background_duplicate(0))", "__newbackground1"},
        {"string(sprite_add(\"missing.png\", 1, 0, 0, 0, 0)) + \"/\" + "
         "string(sprite_exists(2))",
         "-1/0"},
        {"string(background_add(\"missing.png\", 0, 0))", "-1"},
        {"string(sprite_add_sprite(\"missing.quarrowspr\"))", "-1"},
        {"string(background_add_background(\"missing.quarrowbck\"))", "-1"},
        {"b = background_create_color(5, 3, 0); return string(background_get_width(b)) + \"x\" + "
         "string(background_get_height(b))",
         "5x3"},
        // Assigning into an empty slot inside the list fills it.
        {"sprite_delete(1); sprite_assign(1, 0); return sprite_get_name(1)", "__newsprite1"},
        {"string(object_get_depth(2)) + string(object_get_visible(2)) + "
         "string(object_get_parent(2)) + string(object_get_sprite(2))",
         "01-1-1"},
    };
    for (const Case& c : cases) {
        // Cases with "return" already in them run as whole programs; the others get "return " put
        // in front.
        const bool program = c.code.find("return") != std::string::npos;
        const RValue v = Do(program ? c.code : "return " + c.code);
        EXPECT_EQ(v.IsString() ? std::string(v.Str()) : RealToText(v.Real()), c.result) << c.code;
    }
    // The duplicate made sprite 1, the failed adds took nothing, and the delete and assign
    // refilled slot 1, so two sprites remain.
    EXPECT_EQ(game.sprites.Count(), 2);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceChange, PathsAreEditedAndMeasured) {
    Self();
    // Every case runs this prefix first, so each starts from a new open path (0,0) speed 100 to
    // (100,0) speed 50, held in p.
    const std::string make = "p = path_add(); path_set_closed(p, 0); "
                             "path_add_point(p, 0, 0, 100); path_add_point(p, 100, 0, 50);";
    struct Case {
        std::string code;
        std::string result;
    } cases[] = {
        {"return path_get_length(p)", "100"},
        {"return string(path_get_x(p, 0.25)) + \",\" + string(path_get_speed(p, 0.5))", "25,75"},
        {"path_set_closed(p, 1); return path_get_length(p)", "200"},
        {"path_insert_point(p, 1, 50, 50, 100); return path_get_point_y(p, 1)", "50"},
        {"path_insert_point(p, 2, 7, 7, 100); return path_get_point_x(p, 2)", "7"},
        {"path_insert_point(p, 3, 7, 7, 100); return path_get_number(p)", "2"},
        {"path_change_point(p, 0, 10, 20, 30); return path_get_point_speed(p, 0)", "30"},
        {"path_delete_point(p, 0); return path_get_point_x(p, 0)", "100"},
        {"path_clear_points(p); return path_get_length(p)", "0"},
        {"path_reverse(p); return path_get_point_x(p, 0)", "100"},
        {"path_shift(p, 5, 6); return string(path_get_point_x(p, 0)) + \",\" + "
         "string(path_get_point_y(p, 1))",
         "5,6"},
        {"path_mirror(p); return path_get_point_x(p, 0)", "100"},
        {"path_flip(p); path_add_point(p, 0, 10, 100); path_flip(p); "
         "return path_get_point_y(p, 2)",
         "0"},
        {"path_rotate(p, 90); return string(round(path_get_point_x(p, 0))) + \",\" + "
         "string(round(path_get_point_y(p, 0)))",
         "50,50"},
        {"path_scale(p, 2, 3); return path_get_point_x(p, 1)", "150"},
        {"path_set_kind(p, 5); return path_get_kind(p)", "0"},
        {"path_set_kind(p, 1); path_set_precision(p, 12); return path_get_precision(p)", "8"},
        {"path_append(p, p); return path_get_number(p)", "4"},
        {"q = path_add(); path_assign(q, p); return string(path_get_number(q)) + "
         "string(path_get_closed(q))",
         "20"},
        {"path_delete(p); return string(path_exists(p)) + string(path_get_length(p))", "0-1"},
    };
    for (const Case& c : cases) {
        const RValue v = Do(make + c.code);
        EXPECT_EQ(v.IsString() ? std::string(v.Str()) : RealToText(v.Real()), c.result) << c.code;
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceChange, RoomResourcesChangeAndRunTimeCopiesStay) {
    const int obj = AddObject("thing");
    auto back = std::make_unique<CBackground>();
    game.backgrounds.Append(std::move(back), "bg");
    // The caller instance placed by Self takes 100701, so the two instances added to the room get
    // 100702 and 100703. Tiles go on from 10000040 to 10000041 and 10000042.
    game.lastInstanceId = 100700;
    Self();
    World().lastTileId = 10000040;
    EXPECT_EQ(Do("r = room_add(); room_set_width(r, 300); room_set_height(r, 200);"
                 "room_set_caption(r, \"Hall\"); room_set_persistent(r, 1);"
                 "room_set_code(r, \"x = 1\"); room_set_background_color(r, c_red, 0);"
                 "room_set_view_enabled(r, 1);"
                 "room_set_background(r, 2, 1, 1, 0, 5, 6, 0, 1, 2, 3, 0.5);"
                 "room_set_background(r, 8, 1, 1, 0, 5, 6, 0, 1, 2, 3, 0.5);"
                 "room_set_view(r, 1, 1, 10, 20, 30, 40, 50, 60, 70, 80, 9, 8, 7, 6, " +
                 std::to_string(obj) +
                 ");"
                 "room_set_view(r, 8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);"
                 "a = room_instance_add(r, 4, 5, " +
                 std::to_string(obj) +
                 ");"
                 "b = room_instance_add(r, 6, 7, " +
                 std::to_string(obj) +
                 ");"
                 "t = room_tile_add(r, 0, 1, 2, 3, 4, 5, 6, 7);"
                 "u = room_tile_add_ext(r, 0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 0.25);"
                 "return string(a) + \" \" + string(b) + \" \" + string(t) + \" \" + string(u)")
                  .Str(),
              "100702 100703 10000041 10000042");
    // room_add gave index 1, since room 0 is the starting room.
    const CRoom& r = *game.rooms.Get(1);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 200);
    EXPECT_EQ(r.caption, "Hall");
    EXPECT_TRUE(r.persistent);
    EXPECT_EQ(r.creationCode, "x = 1");
    // c_red is stored in the room as 255.
    EXPECT_EQ(r.colour, 255);
    EXPECT_FALSE(r.showColour);
    EXPECT_TRUE(r.viewsEnabled);
    CBack layer;
    layer.visible = layer.foreground = true;
    // Layer 2 from the arguments after the layer index: visible, foreground, background 0, x 5, y
    // 6, no horizontal tiling, speeds 2 and 3, alpha 0.5.
    layer.background = 0;
    layer.x = 5;
    layer.y = 6;
    layer.tileHorizontal = false;
    layer.hspeed = 2;
    layer.vspeed = 3;
    layer.alpha = 0.5;
    EXPECT_EQ(r.backgrounds[2], layer);
    // Layer index 8 and view index 8 were out of range, so layer 7 and view 7 keep their defaults.
    EXPECT_EQ(r.backgrounds[7], CBack());
    const CView& v = r.views[1];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(std::vector<int>({v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY,
                                v.portWidth, v.portHeight, v.borderHorizontal, v.borderVertical,
                                v.speedHorizontal, v.speedVertical, v.follow}),
              std::vector<int>({10, 20, 30, 40, 50, 60, 70, 80, 9, 8, 7, 6, obj}));
    EXPECT_EQ(r.views[7], CView());
    ASSERT_EQ(r.instances.size(), 2u);
    EXPECT_EQ(r.instances[1], (RRoomInstance{6, 7, obj, 100703, ""}));
    ASSERT_EQ(r.tiles.size(), 2u);
    // room_tile_add(r, 0, 1, 2, 3, 4, 5, 6, 7) takes background, left, top, width, height, x, y
    // and depth; the record keeps x and y first and the new id last.
    EXPECT_EQ(r.tiles[0], (RTile{5, 6, 0, 1, 2, 3, 4, 7, 10000041}));
    EXPECT_EQ(r.tiles[1].xscale, 2);
    EXPECT_EQ(r.tiles[1].alpha, 0.25);
    // An instance created at run time goes on from the counter the placed ones advanced (the
    // caller took 100701).
    EXPECT_EQ(Place(obj)->id, 100704);

    // Room 0 gets a copy of room 1, and room 2 is a duplicate of it, both made before room 1's
    // instances and tiles are cleared. The copies keep theirs.
    Do("room_assign(0, 1); c = room_duplicate(1); room_instance_clear(1); room_tile_clear(1)");
    EXPECT_TRUE(game.rooms.Get(1)->instances.empty());
    EXPECT_TRUE(game.rooms.Get(1)->tiles.empty());
    EXPECT_EQ(game.rooms.Get(0)->instances.size(), 2u);
    EXPECT_EQ(game.rooms.Get(2)->tiles.size(), 2u);
    // The room already entered keeps its run-time copy.
    EXPECT_EQ(room->width, 640);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceChange, ObjectSettersParentsAndEventsAdded) {
    // a, b and c are objects 0, 1 and 2, with b a child of a; "caller" becomes 3.
    const int a = AddObject("a"), b = AddObject("b", -1, a), c = AddObject("c");
    Self();
    // Object 2 is c; sprite 4 and mask 3 are stored even though no such sprites exist.
    Do("object_set_sprite(2, 4); object_set_solid(2, 1); object_set_visible(2, 0);"
       "object_set_depth(2, -7); object_set_persistent(2, 1); object_set_mask(2, 3)");
    const CObject& o = *game.objects.Get(c);
    EXPECT_EQ(std::vector<int>({o.sprite, o.solid, o.visible, o.depth, o.persistent, o.mask}),
              std::vector<int>({4, 1, 0, -7, 1, 3}));
    // b is a child of a: a under b would close a cycle.
    Do("object_set_parent(" + std::to_string(a) + ", " + std::to_string(b) + ")");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Creating a cycle in the parent relation."), std::string::npos);
    // The refused call leaves a without a parent.
    EXPECT_EQ(game.objects.Get(a)->parent, -1);
    errors.clear();

    // c becomes a child of b: an instance of c is in a's family and inherits a's new event.
    CInstance* inst = Place(c);
    // Object 0 is a. The added code appends 'a' and the running instance's object_index, and c's
    // instance is object 2, so it gives "a2".
    Do("object_set_parent(2, 1); object_event_add(0, ev_step, ev_step_normal, "
       "\"global.trace += 'a' + string(object_index)\")");
    EXPECT_EQ(room->FamilyCount(a), 1);
    // The step list holds each object that has the event itself or by inheritance: a, b and c.
    EXPECT_EQ(ObjectLists_Get(kEvStep, kStepNormal), std::vector<int32_t>({a, b, c}));
    Event_Perform(inst, inst, kEvStep, kStepNormal);
    EXPECT_EQ(Trace(), "a2");
    // Its own event comes before the inherited one; clearing it brings the inherited one back.
    Do("object_event_add(2, ev_step, ev_step_normal, \"global.trace += 'c'\")");
    Event_Perform(inst, inst, kEvStep, kStepNormal);
    Do("object_event_clear(2, ev_step, ev_step_normal)");
    Event_Perform(inst, inst, kEvStep, kStepNormal);
    // Worked: "a2" from the first run, "c" from c's own event, and "a2" again after clearing.
    EXPECT_EQ(Trace(), "a2ca2");
    Do("object_set_parent(2, -1)");
    EXPECT_EQ(room->FamilyCount(a), 0);
    // Once unparented, c neither counts in a's family nor has the inherited step event.
    EXPECT_EQ(ObjectLists_Get(kEvStep, kStepNormal), std::vector<int32_t>({a, b}));
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Code that does not compile is reported with the event it was added to.
    Do("object_event_add(2, ev_step, ev_step_begin, \"x = = 1\")");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("COMPILATION ERROR in code action"), std::string::npos) << errors[0];
}

TEST_F(ResourceChange, TimeLineMomentsStayInStepOrder) {
    Self();
    // Moments stay sorted by step, and adding at a step already present appends an action to that
    // moment, so two moments remain.
    Do("t = timeline_add(); timeline_moment_add(t, 10, \"global.trace += 'x'\");"
       "timeline_moment_add(t, 5, \"global.trace += 'y'\");"
       "timeline_moment_add(t, 10, \"global.trace += 'z'\")");
    const CTimeLine& t = *game.timelines.Get(0);
    ASSERT_EQ(t.moments.size(), 2u);
    EXPECT_EQ(t.moments[0].step, 5);
    EXPECT_EQ(t.moments[1].step, 10);
    ASSERT_EQ(t.moments[1].event.actions.size(), 2u);
    EXPECT_EQ(t.moments[1].event.actions[1].argumentTexts[0], "global.trace += 'z'");
    // Timeline 0, moment index 1 is step 10, so its two actions give "xz".
    Event_PerformMoment(Self(), Self(), 0, 1);
    EXPECT_EQ(Trace(), "xz");
    // Clearing step 10 empties that moment but keeps it, so adding step 7 gives three moments, and
    // step 10 is last with no actions.
    Do("timeline_moment_clear(t, 10); timeline_moment_add(t, 7, \"\")");
    EXPECT_EQ(t.moments.size(), 3u);
    EXPECT_TRUE(t.moments[2].event.actions.empty());
    Do("timeline_clear(t)");
    // t was taken before these calls and still refers to the same time line.
    EXPECT_TRUE(t.moments.empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// An object's event deletes the object; a moment deletes its time line, or adds a moment
// before itself; a path is deleted while an instance follows it: the running code ends its
// action, nothing later of the deleted list runs, and nothing is read after it was freed.
TEST_F(ResourceChange, ResourcesDeletedByTheirOwnUsers) {
    const int doomed = AddObject("doomed");
    // The first action deletes its own object midway; the rest of that action still runs, and the
    // second action never does.
    AddCode(doomed, kEvStep, kStepNormal,
            "global.trace += 'a'; object_delete(object_index); global.trace += 'b'");
    AddCode(doomed, kEvStep, kStepNormal, "global.trace += 'c'");
    Self();
    CInstance* inst = Place(doomed);
    Event_Perform(inst, inst, kEvStep, kStepNormal);
    EXPECT_EQ(Trace(), "ab");
    EXPECT_FALSE(game.objects.Exists(doomed));
    EXPECT_TRUE(ObjectLists_Get(kEvStep, kStepNormal).empty());
    // A second step on the orphaned instance runs nothing.
    Event_Perform(inst, inst, kEvStep, kStepNormal);
    EXPECT_EQ(Trace(), "ab");

    // A time line whose second moment deletes it, and one whose moment inserts an earlier one.
    ClearTrace();
    // Time line t: moment 0; moment 1 with a deleting action and a second action; moment 2. Time
    // line u: moment 3 adds a moment at step 2 behind itself, then moment 4.
    Do("t = timeline_add(); timeline_moment_add(t, 0, \"global.trace += '0'\");"
       "timeline_moment_add(t, 1, \"global.trace += '1'; timeline_delete(timeline_index);"
       "global.trace += '!'\");"
       "timeline_moment_add(t, 1, \"global.trace += 'never'\");"
       "timeline_moment_add(t, 2, \"global.trace += '2'\");"
       "u = timeline_add(); timeline_moment_add(u, 3, \"global.trace += '3';"
       "timeline_moment_add(timeline_index, 2, 'global.trace += chr(50)')\");"
       "timeline_moment_add(u, 4, \"global.trace += '4'\")");
    CInstance* runner = Place(AddObject("runner"));
    runner->timeline_index = 0;
    runner->timeline_running = true;
    // Speed 3 from position 0 covers steps 0 to 2 in one call: "0", then "1" and "!" from the
    // deleting action, and nothing after it.
    runner->timeline_speed = 3;
    Run_TimeLines();
    EXPECT_EQ(Trace(), "01!");
    runner->timeline_index = 1;
    runner->timeline_position = 3;
    Run_TimeLines();
    // Starting at 3, u runs moments 3 and 4. The moment inserted at step 2 is behind the position,
    // so it does not run in this pass.
    EXPECT_EQ(Trace(), "01!34");

    // The path an instance follows is deleted: it stops where it is.
    Do("p = path_add(); path_add_point(p, 0, 0, 100); path_add_point(p, 100, 0, 100)");
    // The last object is "runner", just added above; the path created here is path 0.
    CInstance* walker = Place(game.objects.Count() - 1);
    Instance_StartPath(*walker, 0, 10, 0, false, 1, 0);
    Instance_PathStep(*walker);
    Run(walker, "path_delete(path_index)");
    // After deletion the next step reports false and the path slot is empty.
    EXPECT_FALSE(Instance_PathStep(*walker));
    EXPECT_EQ(Path_Curve(0), nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceChange, SpritesFromImageFiles) {
    // A 64 x 16 strip: left half red, right half green, with blue key pixels on the bottom row at
    // x 0, 16, 32 and 48.
    const std::string strip = Png("strip.png", 64, 16, [](int x, int y) {
        return y == 15 && x % 16 == 0 ? kBlue : x < 32 ? kRed : kGreen;
    });
    const std::string gif = File("missing.gif");
    Self();
    struct Case {
        std::string code;
        std::string result; // images x width x height, origin, box
    } cases[] = {
        {"sprite_add(\"" + strip + "\", 0, 0, 0, 3, 4)", "1x64x16 3,4 0,0,63,15"},
        {"sprite_add(\"" + strip + "\", 4, 0, 0, 0, 0)", "4x16x16 0,0 0,0,15,15"},
        // The blue key pixels become clear; the box still spans each subimage.
        {"sprite_add(\"" + strip + "\", 2, 1, 0, 0, 0)", "2x32x16 0,0 0,0,31,15"},
        {"sprite_add(\"" + strip + "\", 65, 0, 0, 0, 0)", "-1"},
        {"sprite_add(\"" + gif + "\", 1, 0, 0, 0, 0)", "-1"},
    };
    for (const Case& c : cases) {
        const int before = game.sprites.Count();
        const int s = int(Do("return " + c.code).Real());
        if (c.result == "-1") {
            EXPECT_EQ(s, -1) << c.code;
            EXPECT_EQ(game.sprites.Count(), before) << c.code;
            continue;
        }
        // A successful add takes the next index, which is the count before it.
        ASSERT_EQ(s, before) << c.code;
        const CSprite& sp = *game.sprites.Get(s);
        const std::string got = std::to_string(sp.ImageCount()) + "x" + std::to_string(sp.Width()) +
                                "x" + std::to_string(sp.Height()) + " " +
                                std::to_string(sp.xOrigin) + "," + std::to_string(sp.yOrigin) +
                                " " + std::to_string(sp.bbox.left) + "," +
                                std::to_string(sp.bbox.top) + "," + std::to_string(sp.bbox.right) +
                                "," + std::to_string(sp.bbox.bottom);
        EXPECT_EQ(got, c.result) << c.code;
    }
    // Subimage 1 of 4 is the strip's columns 16 .. 31; with removeback the key colour is clear
    // and takes a visible neighbour's colour.
    const CSprite& quarters = *game.sprites.Get(1);
    // Pixel (0, 15) of subimage 1 is strip column 16, one of the key pixels, kept because
    // removeback was off.
    EXPECT_EQ(quarters.images[1].PixelAt(0, 15), kBlue);
    EXPECT_EQ(quarters.images[1].PixelAt(1, 0), kRed);
    EXPECT_EQ(quarters.images[3].PixelAt(1, 0), kGreen);
    const CSprite& keyed = *game.sprites.Get(2);
    // Worked: strip (0, 15) was blue; with removeback its alpha becomes 0 and it takes red from
    // its neighbour. Subimage 1 of two starts at column 32, so (16, 15) is column 48, which ends
    // up green.
    EXPECT_EQ(keyed.images[0].PixelAt(0, 15), kRed & 0x00FFFFFFu);
    EXPECT_EQ(keyed.images[1].PixelAt(16, 15), kGreen & 0x00FFFFFFu);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceChange, SpritesChangedInPlace) {
    const std::string a = Png("a.png", 8, 4, [](int x, int) { return x < 4 ? kRed : kGreen; });
    const std::string b =
        Png("b.png", 8, 8, [](int, int y) { return y < 4 ? kBlue : 0xFF808080u; });
    const int obj = AddObject("shape");
    Self();
    // Two subimages of 4 x 4: image 0 red, image 1 green.
    const int s = int(Do("return sprite_add(\"" + a + "\", 2, 0, 0, 0, 0)").Real());
    CInstance* inst = Place(obj, 10, 10);
    inst->sprite_index = s;
    inst->ComputeBoundingBox();
    // Worked: x 10 with a 4-wide image and origin 0 gives right edge 10 + 4 - 1 = 13.
    EXPECT_EQ(inst->bbox_right, 13);
    // The origin and mask follow at once, also in the boxes of the instances using them.
    Do("sprite_set_offset(" + std::to_string(s) + ", 2, 1)");
    // Origin x 2 moves the left edge to 10 - 2 = 8. The mask box below starts at column 1, so the
    // left edge becomes 8 + 1 = 9.
    EXPECT_EQ(inst->bbox_left, 8);
    Do("sprite_collision_mask(" + std::to_string(s) + ", 1, 2, 1, 1, 2, 2, 1, 0)");
    const CSprite& sp = *game.sprites.Get(s);
    EXPECT_TRUE(sp.separateMasks);
    EXPECT_EQ(sp.bbox, (RBox{1, 1, 2, 2}));
    EXPECT_EQ(inst->bbox_left, 9);
    // Merge resamples to the sprite's size (8 x 8 to 4 x 4: every second pixel); a sprite
    // merged with itself doubles.
    const int other = int(Do("return sprite_add(\"" + b + "\", 1, 0, 0, 0, 0)").Real());
    // Merging one image gives 3; merging the sprite with itself doubles that to 6, and images 3 to
    // 5 repeat 0 to 2.
    Do("sprite_merge(" + std::to_string(s) + ", " + std::to_string(other) + "); sprite_merge(" +
       std::to_string(s) + ", " + std::to_string(s) + ")");
    ASSERT_EQ(sp.ImageCount(), 6);
    EXPECT_EQ(sp.images[2].width, 4);
    // Worked: row 1 of the 4 x 4 takes source row 2 (blue); row 2 takes source row 4 (grey).
    EXPECT_EQ(sp.images[2].PixelAt(3, 1), kBlue);
    EXPECT_EQ(sp.images[2].PixelAt(3, 2), 0xFF808080u);
    EXPECT_EQ(sp.images[5].PixelAt(0, 0), kBlue);
    EXPECT_EQ(sp.images[3].PixelAt(0, 0), kRed);
    EXPECT_FALSE(sp.separateMasks);
    // Alpha from another sprite's only subimage: blue (sum 255) keeps 255 / 765 of it, and
    // the other sprite's 8 x 8 image reaches over the whole 4 x 4 one.
    Do("sprite_set_alpha_from_sprite(" + std::to_string(s) + ", " + std::to_string(other) + ")");
    // Worked: blue has channel sum 255, so alpha is 255 × 255 / 765 = 85, that is 0x55, on red
    // image 0; image 4 repeats green image 1.
    EXPECT_EQ(sp.images[0].PixelAt(0, 3), 0x55FF0000u);
    EXPECT_EQ(sp.images[4].PixelAt(3, 0), 0x5500FF00u);
    // Replacing keeps the slot and name; a copy is equal but its own.
    const int copy = int(Do("return sprite_duplicate(" + std::to_string(s) + ")").Real());
    EXPECT_EQ(game.sprites.Get(copy)->images, sp.images);
    // Arguments after the file: 1 image, then two zeros, then origin (1, 1). The copy keeps its 6
    // images.
    Do("sprite_replace(" + std::to_string(s) + ", \"" + b + "\", 1, 0, 0, 1, 1)");
    EXPECT_EQ(sp.ImageCount(), 1);
    EXPECT_EQ(sp.xOrigin, 1);
    EXPECT_EQ(game.sprites.Get(copy)->ImageCount(), 6);
    // A replacement that cannot be read leaves the sprite as it was.
    Do("sprite_replace(" + std::to_string(s) + ", \"none.png\", 1, 0, 0, 0, 0)");
    EXPECT_EQ(sp.ImageCount(), 1);
    EXPECT_EQ(sp.xOrigin, 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Saved images read back give the same pixels: PNG and BMP, one subimage, strips and
// backgrounds; single-resource files through their own readers and the replace actions.
TEST_F(ResourceChange, SavedImagesReadBackPixelExact) {
    const std::string src = Png("src.png", 12, 5, [](int x, int y) {
        // Every pixel is different: x × 20 ≤ 220, y × 50 ≤ 200 and x × y ≤ 44, so no channel
        // spills into the next.
        return 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 50) << 8 | uint32_t(x * y);
    });
    Self();
    // Three subimages of 4 x 5 each, and a 7 x 5 background of gradient kind 2.
    Do("s = sprite_add(\"" + src +
       "\", 3, 0, 0, 0, 0); b = background_create_gradient(7, 5, "
       "c_red, c_blue, 2)");
    const CSprite& sprite = *game.sprites.Get(0);
    const CBackground& back = *game.backgrounds.Get(0);
    struct Case {
        std::string save;
        std::string load; // returns the new resource
        const TBitmap32* want;
        bool isSprite;
        int subimage;
    } cases[] = {
        {"sprite_save(s, 1, \"" + File("one.png") + "\")",
         "sprite_add(\"" + File("one.png") + "\", 1, 0, 0, 0, 0)", &sprite.images[1], true, 0},
        {"sprite_save(s, 2, \"" + File("one.BMP") + "\")",
         "sprite_add(\"" + File("one.BMP") + "\", 1, 0, 0, 0, 0)", &sprite.images[2], true, 0},
        {"sprite_save_strip(s, \"" + File("strip.png") + "\")",
         "sprite_add(\"" + File("strip.png") + "\", 3, 0, 0, 0, 0)", &sprite.images[2], true, 2},
        {"background_save(b, \"" + File("b.png") + "\")",
         "background_add(\"" + File("b.png") + "\", 0, 0)", &back.image, false, 0},
        {"background_save(b, \"" + File("b.bmp") + "\")",
         "background_add(\"" + File("b.bmp") + "\", 0, 0)", &back.image, false, 0},
    };
    for (const Case& c : cases) {
        Do(c.save);
        const int index = int(Do("return " + c.load).Real());
        ASSERT_GE(index, 0) << c.load;
        const TBitmap32& got = c.isSprite ? game.sprites.Get(index)->images[size_t(c.subimage)]
                                          : game.backgrounds.Get(index)->image;
        EXPECT_EQ(got, *c.want) << c.save;
    }
    // A strip is a PNG whatever its name says.
    Do("sprite_save_strip(s, \"" + File("strip.bmp") + "\")");
    CStream bytes;
    ASSERT_TRUE(bytes.LoadFromFile(File("strip.bmp")));
    ASSERT_GT(bytes.Bytes().size(), 4u);
    // Bytes 1 to 3 of the file spell the PNG signature, though the name ends in .bmp.
    EXPECT_EQ(std::string(bytes.Bytes().begin() + 1, bytes.Bytes().begin() + 4), "PNG");

    // Single-resource files replace through the actions, images through them too.
    CSprite file;
    file.images = {sprite.images[0]};
    file.xOrigin = 2;
    ASSERT_TRUE(file.SaveToFile(File("one.QUARROWSPR"), RMaskOptions{}));
    // Sprite 1 is the one loaded from one.png above. The sprite file gives its single image and
    // origin 2, and the count 7 has no effect on the result.
    Do("action_replace_sprite(1, \"" + File("one.QUARROWSPR") + "\", 7)");
    EXPECT_EQ(game.sprites.Get(1)->images, file.images);
    EXPECT_EQ(game.sprites.Get(1)->xOrigin, 2);
    // From a PNG the count 4 splits the image, and the origin 2 stays.
    Do("action_replace_sprite(1, \"" + src + "\", 4)");
    EXPECT_EQ(game.sprites.Get(1)->ImageCount(), 4);
    EXPECT_EQ(game.sprites.Get(1)->xOrigin, 2);
    CBackground bfile;
    bfile.image = back.image;
    ASSERT_TRUE(bfile.SaveToFile(File("b.quarrowbck")));
    Do("action_replace_background(1, \"" + File("b.quarrowbck") + "\")");
    EXPECT_EQ(game.backgrounds.Get(1)->image, back.image);
    Do("background_replace(1, \"" + src + "\", 0, 0); n = sprite_add_sprite(\"" +
       File("one.QUARROWSPR") + "\"); m = background_add_background(\"" + File("b.quarrowbck") +
       "\")");
    // background_replace from the 12-wide PNG takes its width.
    EXPECT_EQ(game.backgrounds.Get(1)->image.width, 12);
    EXPECT_EQ(game.sprites.Get(int(Do("return n").Real()))->images, file.images);
    EXPECT_EQ(game.backgrounds.Get(int(Do("return m").Real()))->image, back.image);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceChange, GradientsAndColourBackgrounds) {
    Self();
    // c_red to c_blue: the pixel word at fraction t has red 255 (1 - t) and blue 255 t.
    auto at = [](double t) {
        // Rounded to nearest: for t = 1/3, red is 170 and blue is 85.
        const uint32_t r = uint32_t(std::nearbyint(255 * (1 - t)));
        const uint32_t b = uint32_t(std::nearbyint(255 * t));
        return 0xFF000000u | r << 16 | b;
    };
    struct Case {
        int kind, w, h;
        std::vector<std::pair<int, int>> pixels;
        std::vector<double> fractions;
    } cases[] = {
        {0, 4, 2, {{0, 0}, {1, 1}, {3, 0}}, {0, 0.25, 0.75}},
        {1, 2, 4, {{1, 0}, {0, 2}, {1, 3}}, {0, 0.5, 0.75}},
        // Rectangles: ring i from the edge has fraction i / 3; the last one is empty.
        {2, 6, 6, {{0, 0}, {1, 4}, {2, 2}, {5, 5}}, {0, 1.0 / 3, 2.0 / 3, 0}},
        // Double: columns x and w - x share c(x / (w div 2)).
        {4, 6, 1, {{0, 0}, {1, 0}, {5, 0}, {3, 0}, {4, 0}}, {0, 1.0 / 3, 1.0 / 3, 1, 2.0 / 3}},
        {5, 1, 4, {{0, 0}, {0, 1}, {0, 3}, {0, 2}}, {0, 0.5, 0.5, 1}},
        // The ellipse's corners keep col1; the centre lies in ellipse 3 of 4 (ellipse 4 is
        // empty).
        {3, 8, 8, {{0, 0}, {4, 4}}, {0, 0.75}},
        {6, 4, 4, {{0, 0}, {2, 2}}, {0, 0.5}},
    };
    for (const Case& c : cases) {
        const int index =
            int(Do("return background_create_gradient(" + std::to_string(c.w) + ", " +
                   std::to_string(c.h) + ", c_red, c_blue, " + std::to_string(c.kind) + ")")
                    .Real());
        const TBitmap32& image = game.backgrounds.Get(index)->image;
        ASSERT_EQ(image.width, c.w);
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            const auto [x, y] = c.pixels[i];
            EXPECT_EQ(image.PixelAt(x, y), at(c.fractions[i]))
                << "kind " << c.kind << " at " << x << "," << y;
        }
    }
    const int solid =
        int(Do("return background_create_color(3, 2, make_color_rgb(1, 2, 3))").Real());
    // make_color_rgb(1, 2, 3) comes out as 0xFF010203 in every one of the 3 × 2 pixels.
    EXPECT_EQ(game.backgrounds.Get(solid)->image.pixels, std::vector<uint32_t>(6, 0xFF010203u));
    // Larger than any image we load: refused, no slot.
    EXPECT_EQ(Do("return background_create_color(100000, 100000, 0)").Real(), -1);
    // The refused call took no slot, so the count still ends at the solid background.
    EXPECT_EQ(game.backgrounds.Count(), solid + 1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
