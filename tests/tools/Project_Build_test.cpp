/*
 * Checks BuildProject, which turns a project folder (project.yaml plus images and code files) into
 * a CGameData. FixtureProject copies a project that uses every manifest key and writes the PNGs it
 * names. It builds once, then writes and reloads the game as the runner would, so each test checks
 * the loaded values and, where compared, that they equal what was built. ProjectErrors checks that
 * every failure is reported as the folder, the file and line, and a message. The last tests cover
 * the defaults of a small project and fonts rendered from a system font.
 */
#include "data/BM32_PNG.h"
#include "data/Game_Writer.h"
#include "data/Runner_Load.h"
#include "platform/Image_PNG.h"
#include "platform/Platform_Font.h"
#include "project/Project_Build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

using namespace quarrow;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the test's temporary directory, removed at the end of the test.
class TempFolder {
  public:
    // The random number keeps test folders apart; the destructor removes the folder and everything
    // in it.
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("quarrow_project_" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    // Unlike BuildTool's Write, this creates parent folders, so paths like "c/s.qs" work directly.
    void Write(const std::string& rel, const std::string& content) const {
        fs::path p = path_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // The ASSERT in this void helper returns only from the helper, not from the test, when
    // encoding fails.
    void WritePng(const std::string& rel, int w, int h, const std::vector<uint32_t>& pixels) const {
        TBitmap32 image(w, h);
        image.pixels = pixels;
        // The image is encoded by the project's own encoder, the one tested in Image_PNG_test.
        std::vector<uint8_t> png = PNG_Encode(image);
        ASSERT_FALSE(png.empty());
        Write(rel, std::string(png.begin(), png.end()));
    }

  private:
    fs::path path_;
};

// A string_view made from a literal stops at its first NUL byte, so data with zero bytes passes an
// explicit length.
std::vector<uint8_t> Bytes(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Writes the game and loads it back the way the runner does.
CGameData WriteAndLoad(const CGameData& game) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(WriteGameFile(game, {}, bytes, error)) << error;
    CStream file(bytes);
    CGameData loaded;
    LoadHooks hooks;
    std::string message;
    EXPECT_TRUE(Runner_LoadGameData(file, loaded, hooks, message)) << message;
    return loaded;
}

// ---- The fixture that uses every key ------------------------------------------------------

const std::vector<uint32_t> kStrip = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                                      0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008};
// frame0 has two transparent pixels, and they are the ones whose mask bits are clear.
const std::vector<uint32_t> kFrame0 = {0xFF0000FF, 0x00000000, 0x00000000, 0xFF00FF00};
const std::vector<uint32_t> kFrame1 = {0xFF111111, 0xFF222222, 0xFF333333,
                                       0xFF444444, 0xFF555555, 0xFF666666};
// Transparent, opaque, opaque, transparent: sprite 3's mask bits follow this, so (0,0) and (1,1)
// are clear and (1,0) and (0,1) are set.
const std::vector<uint32_t> kMask = {0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000};
const std::vector<uint32_t> kTiles = {0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112, 0xFF131415,
                                      0xFF161718, 0xFF191A1B, 0xFF1C1D1E, 0xFF1F2021};
// Only the alpha varies, in steps of 0x1E, from 0x00 to 0xD2; the font sheet keeps the alphas as
// 0, 30, 60 up to 210.
const std::vector<uint32_t> kGlyphs = {0x00FFFFFF, 0x1EFFFFFF, 0x3CFFFFFF, 0x5AFFFFFF,
                                       0x78FFFFFF, 0x96FFFFFF, 0xB4FFFFFF, 0xD2FFFFFF};
// The loading image has a half-transparent pixel, so its alpha must survive the build.
const std::vector<uint32_t> kLoading = {0xFF000001, 0xFF000002, 0xFF000003, 0x80FFFFFF};

// `built_` is what BuildProject produced and `loaded_` is the same game after a write and a load.
// Comparing the two shows the file format loses nothing.
class FixtureProject : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copies the fixture project's files into the empty temporary folder. The images are
        // written after the copy, with the sizes the manifest expects.
        fs::copy(QUARROW_FIXTURE_PROJECT, folder_.Path(), fs::copy_options::recursive);
        folder_.WritePng("images/bar_back.png", 2, 1, {0xFF112233, 0xFF445566});
        folder_.WritePng("images/bar_front.png", 1, 1, {0xFFABCDEF});
        folder_.WritePng("images/loading.png", 2, 2, kLoading);
        folder_.WritePng("images/strip.png", 4, 2, kStrip);
        folder_.WritePng("images/frame0.png", 2, 2, kFrame0);
        folder_.WritePng("images/frame1.png", 3, 2, kFrame1);
        folder_.WritePng("images/mask.png", 2, 2, kMask);
        folder_.WritePng("images/tiles.png", 4, 2, kTiles);
        folder_.WritePng("images/glyphs.png", 4, 2, kGlyphs);
        std::string error;
        // A fatal failure in SetUp ends the test before its body runs.
        ASSERT_TRUE(BuildProject(folder_.Path(), built_, error)) << error;
        loaded_ = WriteAndLoad(built_);
    }

    TempFolder folder_;
    CGameData built_;
    CGameData loaded_;
};

TEST_F(FixtureProject, GameHeaderAndSettings) {
    const CGameData& g = loaded_;
    EXPECT_EQ(g.gameId, 424242);
    EXPECT_TRUE(g.debug);
    EXPECT_EQ(g.multiplayerId[0], 0x00);
    EXPECT_EQ(g.multiplayerId[1], 0x11);
    EXPECT_EQ(g.multiplayerId[15], 0xFF);
    EXPECT_EQ(g.libraryName, "D3DX8.dll");
    EXPECT_EQ(g.library, Bytes("D3DX stand-in bytes"));
    EXPECT_EQ(g.lastInstanceId, 100021); // the highest explicit id and one handed out after it
    EXPECT_EQ(g.lastTileId, 10000021);

    const CSettings& s = g.settings;
    EXPECT_TRUE(s.FullScreen);
    EXPECT_TRUE(s.Interpolate);
    EXPECT_TRUE(s.NoBorder);
    EXPECT_FALSE(s.ShowCursor);
    EXPECT_EQ(s.Scaling, 0);
    EXPECT_TRUE(s.Sizeable);
    EXPECT_TRUE(s.StayOnTop);
    EXPECT_EQ(s.WindowColor, 0x302010); // "#102030" stored blue-green-red
    EXPECT_TRUE(s.ChangeResolution);
    EXPECT_EQ(s.ColorDepth, 2);
    EXPECT_EQ(s.Resolution, 4);
    EXPECT_EQ(s.Frequency, 3);
    EXPECT_TRUE(s.NoButtons);
    EXPECT_TRUE(s.VSync);
    EXPECT_FALSE(s.DisableScreenSaver);
    EXPECT_FALSE(s.KeyF4FullScreen);
    EXPECT_FALSE(s.KeyF1Info);
    EXPECT_FALSE(s.KeyEscEnds);
    EXPECT_FALSE(s.KeyF5F6SaveLoad);
    EXPECT_FALSE(s.KeyF9Screenshot);
    EXPECT_FALSE(s.CloseAsEsc);
    EXPECT_EQ(s.Priority, 2);
    EXPECT_TRUE(s.FreezeOnLostFocus);
    EXPECT_TRUE(s.ShowProgressBar);
    // All three images must be set before they are read below.
    ASSERT_TRUE(s.ProgressBackImage && s.ProgressFrontImage && s.LoadingImage);
    EXPECT_EQ(s.ProgressBackImage->pixels, (std::vector<uint32_t>{0xFF112233, 0xFF445566}));
    EXPECT_EQ(s.ProgressFrontImage->pixels, std::vector<uint32_t>{0xFFABCDEF});
    EXPECT_EQ(s.LoadingImage->width, 2);
    EXPECT_EQ(s.LoadingImage->pixels, kLoading);
    EXPECT_TRUE(s.LoadingImageTransparent);
    EXPECT_EQ(s.LoadingImageAlpha, 200);
    EXPECT_FALSE(s.ScaleProgressBar);
    EXPECT_FALSE(s.DisplayErrors);
    EXPECT_TRUE(s.WriteErrors);
    EXPECT_TRUE(s.AbortOnError);
    EXPECT_TRUE(s.UninitializedAsZero);
}

TEST_F(FixtureProject, ExtensionPackage) {
    ASSERT_EQ(loaded_.extensions.size(), 1u);
    const CExtensionPackage& p = loaded_.extensions[0];
    EXPECT_EQ(p.name, "Tools");
    EXPECT_EQ(p.folderName, "tools_folder");
    EXPECT_EQ(p.seed, 777);
    ASSERT_EQ(p.files.size(), 4u);
    const CExtensionFile& lib = p.files[0];
    EXPECT_EQ(lib.fileName, "tools.dll");
    EXPECT_EQ(lib.kind, kExtensionLibrary);
    EXPECT_EQ(lib.initFunction, "tools_init");
    EXPECT_EQ(lib.finalFunction, "tools_final");
    // The explicit length of 15 keeps the zero byte and the two bytes after it as part of the
    // data.
    EXPECT_EQ(lib.data, Bytes(std::string_view("ELF stand-in\0\1\2", 15)));
    ASSERT_EQ(lib.functions.size(), 2u);
    EXPECT_EQ(lib.functions[0].name, "tools_add");
    EXPECT_EQ(lib.functions[0].externalName, "ToolsAdd");
    EXPECT_EQ(lib.functions[0].callType, 12);
    EXPECT_EQ(lib.functions[0].id, 5);
    EXPECT_EQ(lib.functions[0].argCount, 2);
    EXPECT_EQ(lib.functions[0].argTypes[0], 2);
    EXPECT_EQ(lib.functions[0].resultType, 2);
    EXPECT_EQ(lib.functions[1].externalName, "tools_name"); // defaults to the name
    EXPECT_EQ(lib.functions[1].callType, 11);
    EXPECT_EQ(lib.functions[1].id, 1); // its place among all extension functions
    EXPECT_EQ(lib.functions[1].argTypes[0], 1);
    EXPECT_EQ(lib.functions[1].resultType, 1);
    ASSERT_EQ(lib.constants.size(), 1u);
    EXPECT_EQ(lib.constants[0].name, "TOOLS_VERSION");
    EXPECT_EQ(lib.constants[0].value, "3");
    EXPECT_EQ(p.files[1].kind, kExtensionScript);
    EXPECT_EQ(p.files[1].fileName, "tools.qs");
    EXPECT_EQ(p.files[1].data, Bytes("#define tools_twice\r\nreturn argument0 * 2;\r\n"));
    EXPECT_EQ(p.files[2].kind, kExtensionActions);
    EXPECT_EQ(p.files[2].fileName, "tools.lib");
    EXPECT_TRUE(p.files[2].data.empty());
    EXPECT_EQ(p.files[3].kind, kExtensionOther);
    EXPECT_EQ(p.files[3].data, Bytes("Read me.\n")); // other files stay as they are
    // The whole package, every file and function, comes back equal to what was built.
    EXPECT_EQ(loaded_.extensions, built_.extensions);
}

TEST_F(FixtureProject, TriggersAndConstants) {
    ASSERT_EQ(loaded_.triggers.size(), 3u);
    ASSERT_TRUE(loaded_.triggers[0]);
    EXPECT_EQ(loaded_.triggers[0]->name, "trg_low");
    EXPECT_EQ(loaded_.triggers[0]->condition, "y > 400");
    EXPECT_EQ(loaded_.triggers[0]->moment, 1);
    EXPECT_EQ(loaded_.triggers[0]->constantName, "ev_low");
    // Trigger 1 is an empty slot, held as a null pointer.
    EXPECT_FALSE(loaded_.triggers[1]);
    ASSERT_TRUE(loaded_.triggers[2]);
    EXPECT_EQ(loaded_.triggers[2]->condition, "return y > room_height - 10\r\n");
    EXPECT_EQ(loaded_.triggers[2]->moment, 2);
    ASSERT_EQ(loaded_.constants.size(), 2u);
    EXPECT_EQ(loaded_.constants[0], (CConstant{"MAX_SPEED", "12"}));
    // The literal is split after \xDF so the following "e" is not read as another hex digit of
    // that escape; the bytes above 0x7F are single-byte Windows-1252 characters.
    EXPECT_EQ(loaded_.constants[1], (CConstant{"GREETING", "\"Gr\xFC\xDF"
                                                           "e\""}));
}

TEST_F(FixtureProject, Sounds) {
    const auto& sounds = loaded_.sounds;
    // The count includes empty slot 1.
    ASSERT_EQ(sounds.Count(), 4);
    const CSound* jump = sounds.Get(0);
    ASSERT_TRUE(jump);
    EXPECT_EQ(sounds.Name(0), "snd_jump");
    EXPECT_EQ(jump->kind, 2);
    EXPECT_EQ(jump->fileName, "jump.wav");
    EXPECT_EQ(jump->fileType, ".wav");
    EXPECT_EQ(jump->data, Bytes("RIFF....WAVEfmt fake sound"));
    EXPECT_EQ(jump->effects, 2 | 16);
    EXPECT_EQ(jump->volume, 0.5);
    EXPECT_EQ(jump->pan, -0.25);
    EXPECT_FALSE(jump->preload);
    EXPECT_FALSE(sounds.Exists(1));
    const CSound* raw = sounds.Get(2);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->kind, 1);
    EXPECT_EQ(raw->fileType, ".mid");
    EXPECT_EQ(raw->fileName, "tune.mid");
    EXPECT_EQ(raw->effects, 64);
    const CSound* empty = sounds.Get(3);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kind, 0);
    // The empty sound has no data at all, not just zero bytes.
    EXPECT_FALSE(empty->data.has_value());
    for (int i = 0; i < sounds.Count(); ++i)
        if (sounds.Exists(i)) {
            // Only existing slots are dereferenced; empty slots have no record.
            EXPECT_EQ(*sounds.Get(i), *built_.sounds.Get(i)) << i;
        }
}

TEST_F(FixtureProject, SpritesWithStripsFramesAndMasks) {
    const auto& sprites = loaded_.sprites;
    // Five slots, with slot 1 empty.
    ASSERT_EQ(sprites.Count(), 5);
    const CSprite* strip = sprites.Get(0);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->xOrigin, 1);
    EXPECT_EQ(strip->yOrigin, 2);
    ASSERT_EQ(strip->ImageCount(), 2);
    // The 4×2 strip splits into two 2×2 subimages. The first takes columns 0–1 of both rows
    // (indexes 0, 1, 4, 5), the second columns 2–3 (indexes 2, 3, 6, 7).
    EXPECT_EQ(strip->images[0].pixels,
              (std::vector<uint32_t>{kStrip[0], kStrip[1], kStrip[4], kStrip[5]}));
    EXPECT_EQ(strip->images[1].pixels,
              (std::vector<uint32_t>{kStrip[2], kStrip[3], kStrip[6], kStrip[7]}));
    // One shared mask for both subimages; every strip pixel is opaque, so all four bits of its box
    // are set.
    ASSERT_EQ(strip->masks.size(), 1u);
    EXPECT_EQ(strip->masks[0].Box(), (RBox{0, 0, 1, 1}));
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_TRUE(strip->masks[0].Bit(x, y));

    EXPECT_FALSE(sprites.Exists(1));

    const CSprite* frames = sprites.Get(2);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->ImageCount(), 3);
    EXPECT_EQ(frames->images[0].pixels, kFrame0);
    // The middle frame has no image, and its mask at index 1 has width 0.
    EXPECT_TRUE(frames->images[1].Empty());
    EXPECT_EQ(frames->images[2].width, 3);
    EXPECT_EQ(frames->images[2].pixels, kFrame1);
    EXPECT_TRUE(frames->separateMasks);
    ASSERT_EQ(frames->masks.size(), 3u);
    EXPECT_TRUE(frames->masks[0].Bit(0, 0));
    EXPECT_FALSE(frames->masks[0].Bit(1, 0));
    EXPECT_TRUE(frames->masks[0].Bit(1, 1));
    EXPECT_EQ(frames->masks[1].width, 0);
    EXPECT_TRUE(frames->masks[2].Bit(1, 1));
    EXPECT_FALSE(frames->masks[2].Bit(2, 0)); // outside the manual box
    // The bounding box comes from the manifest, which is why bits outside it stay clear.
    EXPECT_EQ(frames->bbox, (RBox{0, 0, 1, 1}));

    const CSprite* masked = sprites.Get(3);
    ASSERT_TRUE(masked);
    ASSERT_EQ(masked->masks.size(), 1u);
    EXPECT_FALSE(masked->masks[0].Bit(0, 0));
    EXPECT_TRUE(masked->masks[0].Bit(1, 0));
    EXPECT_TRUE(masked->masks[0].Bit(0, 1));
    EXPECT_FALSE(masked->masks[0].Bit(1, 1));

    const CSprite* none = sprites.Get(4);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ImageCount(), 0);
    EXPECT_TRUE(none->masks.empty());

    for (int i = 0; i < sprites.Count(); ++i)
        if (sprites.Exists(i)) {
            EXPECT_EQ(*sprites.Get(i), *built_.sprites.Get(i)) << i;
        }
}

TEST_F(FixtureProject, BackgroundsPathsScriptsFonts) {
    ASSERT_EQ(loaded_.backgrounds.Count(), 2);
    EXPECT_EQ(loaded_.backgrounds.Get(0)->image.pixels, kTiles);
    // The second background has no image.
    EXPECT_TRUE(loaded_.backgrounds.Get(1)->image.Empty());

    const CPath* path = loaded_.paths.Get(0);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->kind, 1);
    EXPECT_FALSE(path->closed);
    EXPECT_EQ(path->precision, 6);
    EXPECT_EQ(path->points, (std::vector<RPathPoint>{{0, 0, 100}, {10.5, 0, 50}, {10.5, 10, 100}}));

    EXPECT_EQ(loaded_.scripts.Name(0), "scr_inline");
    EXPECT_EQ(loaded_.scripts.Get(0)->text, "return argument0 * 2\r\n");
    EXPECT_EQ(
        loaded_.scripts.Get(1)->text,
        "// doubles its argument\r\nvar n;\r\nn = argument0;\r\nreturn n + n // \x93twice\x94\r\n");

    const CFont* font = loaded_.fonts.Get(0);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name, "Sans");
    EXPECT_EQ(font->size, 10);
    EXPECT_TRUE(font->bold);
    EXPECT_TRUE(font->italic);
    EXPECT_EQ(font->first, 65);
    EXPECT_EQ(font->last, 66);
    // 'C' is past last (66), so its glyph stays the default value.
    EXPECT_EQ(font->glyphs['A'], (RGlyph{0, 0, 2, 2, 3, 0}));
    EXPECT_EQ(font->glyphs['B'], (RGlyph{2, 0, 2, 2, 3, -1}));
    EXPECT_EQ(font->glyphs['C'], RGlyph{});
    EXPECT_EQ(font->sheetWidth, 4);
    EXPECT_EQ(font->sheetHeight, 2);
    // One byte per sheet pixel: the alpha of glyphs.png, so 0x1E becomes 30 and 0xD2 becomes 210.
    EXPECT_EQ(font->sheet, (std::vector<uint8_t>{0, 30, 60, 90, 120, 150, 180, 210}));
}

TEST_F(FixtureProject, TimeLinesAndObjectsWithEveryActionField) {
    const CTimeLine* tl = loaded_.timelines.Get(0);
    ASSERT_TRUE(tl);
    ASSERT_EQ(tl->moments.size(), 2u);
    EXPECT_EQ(tl->moments[0].step, 10); // kept in the written order
    EXPECT_EQ(tl->moments[1].step, 5);
    ASSERT_EQ(tl->moments[0].event.actions.size(), 1u);
    const CAction& tick = tl->moments[0].event.actions[0];
    EXPECT_EQ(tick.kind, 7);
    EXPECT_EQ(tick.executionType, 2);
    EXPECT_EQ(tick.argumentCount, 1);
    EXPECT_EQ(tick.argumentTexts[0], "x += 1");

    // Object 1's sprite and parent are the numbers of sprite 0 and object 0.
    const CObject* player = loaded_.objects.Get(1);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->sprite, 0);
    EXPECT_TRUE(player->solid);
    EXPECT_FALSE(player->visible);
    EXPECT_EQ(player->depth, -10);
    EXPECT_TRUE(player->persistent);
    EXPECT_EQ(player->parent, 0);
    EXPECT_EQ(player->mask, 3);

    const CEvent* create = player->FindEvent(0, 0);
    ASSERT_TRUE(create && create->actions.size() == 1);
    // The code of a code action is its single argument text.
    EXPECT_EQ(create->actions[0].argumentTexts[0], "hp = 10\r\nname = \"Zo\xEB\"\r\n");

    const CEvent* collision = player->FindEvent(4, 0);
    ASSERT_TRUE(collision && collision->actions.size() == 1);
    const CAction& bounce = collision->actions[0];
    EXPECT_EQ(bounce.libraryId, 1);
    EXPECT_EQ(bounce.actionId, 109);
    EXPECT_EQ(bounce.kind, 0);
    EXPECT_EQ(bounce.executionType, 1);
    EXPECT_EQ(bounce.functionName, "action_bounce");
    EXPECT_EQ(bounce.argumentCount, 2);
    EXPECT_EQ(bounce.argumentTexts[0], "0");
    EXPECT_EQ(bounce.argumentTexts[1], "1");
    EXPECT_EQ(bounce.argumentKinds[0], 15);
    EXPECT_EQ(bounce.argumentKinds[1], 4);
    EXPECT_EQ(bounce.appliesTo, -2);
    EXPECT_TRUE(bounce.hasTarget);
    EXPECT_TRUE(bounce.relative);
    EXPECT_TRUE(bounce.mayBeRelative);
    EXPECT_FALSE(bounce.isQuestion);

    const CEvent* begin = player->FindEvent(3, 1);
    ASSERT_TRUE(begin);
    ASSERT_EQ(begin->actions.size(), 7u);
    const CAction& variable = begin->actions[0];
    EXPECT_EQ(variable.kind, 6);
    EXPECT_EQ(variable.executionType, 2);
    EXPECT_EQ(variable.argumentTexts[0], "score");
    EXPECT_EQ(variable.argumentTexts[1], "5");
    EXPECT_TRUE(variable.relative);
    EXPECT_EQ(begin->actions[1].kind, 1);
    EXPECT_EQ(begin->actions[1].executionType, 0);
    const CAction& question = begin->actions[2];
    // A question action keeps its inverted flag and all three arguments.
    EXPECT_TRUE(question.isQuestion);
    EXPECT_TRUE(question.invert);
    EXPECT_EQ(question.argumentCount, 3);
    EXPECT_EQ(begin->actions[3].kind, 3);
    // Code actions also keep their text in `code`, with the execution type 2 seen on the variable
    // and tick actions.
    EXPECT_EQ(begin->actions[4].code, "hp = 0");
    EXPECT_EQ(begin->actions[4].executionType, 2);
    EXPECT_EQ(begin->actions[5].code, "hp -= 1\r\nif (hp < 0) instance_destroy()");
    EXPECT_EQ(begin->actions[5].appliesTo, 0);
    EXPECT_TRUE(begin->actions[5].hasTarget);
    EXPECT_EQ(begin->actions[6].kind, 2);

    EXPECT_TRUE(player->FindEvent(5, 37)); // vk_left
    EXPECT_TRUE(player->FindEvent(9, 'A'));
    EXPECT_TRUE(player->FindEvent(6, 4));  // ev_left_press
    EXPECT_TRUE(player->FindEvent(7, 13)); // ev_user3
    EXPECT_TRUE(player->FindEvent(11, 2)); // trg_file
    EXPECT_TRUE(player->FindEvent(2, 11));
    // Unlike the sprite and sound loops, every object slot is dereferenced, so the fixture has no
    // empty object slot.
    for (int i = 0; i < loaded_.objects.Count(); ++i)
        EXPECT_EQ(*loaded_.objects.Get(i), *built_.objects.Get(i)) << i;
    EXPECT_EQ(*loaded_.timelines.Get(0), *built_.timelines.Get(0));
}

TEST_F(FixtureProject, RoomsWithLayersViewsInstancesAndTiles) {
    ASSERT_EQ(loaded_.rooms.Count(), 3);
    const CRoom* room = loaded_.rooms.Get(0);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->caption, "D\xE9"
                             "but");
    EXPECT_EQ(room->width, 320);
    EXPECT_EQ(room->height, 240);
    EXPECT_EQ(room->speed, 60);
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->colour, 255);
    EXPECT_FALSE(room->showColour);
    EXPECT_EQ(room->creationCode, "global.level = 1");

    const CBack& layer = room->backgrounds[0];
    EXPECT_TRUE(layer.visible);
    EXPECT_TRUE(layer.foreground);
    EXPECT_EQ(layer.background, 0);
    EXPECT_EQ(layer.x, 3);
    EXPECT_EQ(layer.y, 4);
    EXPECT_FALSE(layer.tileHorizontal);
    EXPECT_FALSE(layer.tileVertical);
    EXPECT_EQ(layer.hspeed, 1);
    EXPECT_EQ(layer.vspeed, -2);
    EXPECT_TRUE(layer.stretch);
    // With yscale checked below, 240 / 2 gives 120 for the 4×2 tiles image.
    EXPECT_EQ(layer.xscale, 80); // 320 / 4: the loader stretches over the room
    EXPECT_EQ(room->backgrounds[1], CBack{});
    EXPECT_EQ(room->backgrounds[2].background, 1);
    EXPECT_FALSE(room->backgrounds[2].visible);

    EXPECT_TRUE(room->viewsEnabled);
    const CView& view = room->views[0];
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.viewX, 1);
    EXPECT_EQ(view.viewY, 2);
    EXPECT_EQ(view.viewWidth, 300);
    EXPECT_EQ(view.viewHeight, 200);
    EXPECT_EQ(view.portX, 5);
    EXPECT_EQ(view.portY, 6);
    EXPECT_EQ(view.portWidth, 600);
    EXPECT_EQ(view.portHeight, 400);
    EXPECT_EQ(view.borderHorizontal, 10);
    EXPECT_EQ(view.borderVertical, 12);
    EXPECT_EQ(view.speedHorizontal, 4);
    EXPECT_EQ(view.speedVertical, -1);
    EXPECT_EQ(view.follow, 1);
    EXPECT_EQ(room->views[1], CView{});

    ASSERT_EQ(room->instances.size(), 2u);
    // Instance ids 100020 and 100021 are the ones that lastInstanceId 100021 follows from.
    EXPECT_EQ(room->instances[0], (RRoomInstance{16, 32, 1, 100020, "hp = 3"}));
    EXPECT_EQ(room->instances[1], (RRoomInstance{-8, 0, 0, 100021, "speed = 2\r\n"}));
    ASSERT_EQ(room->tiles.size(), 2u);
    const RTile& tile = room->tiles[0];
    EXPECT_EQ(tile.x, 8);
    EXPECT_EQ(tile.y, 9);
    EXPECT_EQ(tile.background, 0);
    EXPECT_EQ(tile.width, 2);
    EXPECT_EQ(tile.depth, 1000000);
    EXPECT_EQ(tile.id, 10000001);
    EXPECT_EQ(room->tiles[1].left, 2);
    // The last tile id equals the game's lastTileId.
    EXPECT_EQ(room->tiles[1].id, 10000021);

    EXPECT_FALSE(loaded_.rooms.Exists(1));
    EXPECT_EQ(loaded_.rooms.Get(2)->creationCode, "room_caption = \"Second \x80\"\r\n");
    // The room order as written in the manifest: room 2 first, and empty slot 1 left out.
    EXPECT_EQ(loaded_.roomOrder, (std::vector<int32_t>{2, 0}));
}

TEST_F(FixtureProject, IncludedFilesGameInformationAndLibraryCode) {
    ASSERT_EQ(loaded_.includedFiles.size(), 3u);
    const CDataFile& level = loaded_.includedFiles[0];
    EXPECT_EQ(level.fileName, "data/level.txt");
    EXPECT_EQ(level.sourcePath, "C:\\work\\level.txt");
    EXPECT_TRUE(level.stored);
    EXPECT_EQ(level.size, 99);
    EXPECT_EQ(level.data, Bytes("level one\nrow two\n"));
    EXPECT_EQ(level.exportMode, 3);
    EXPECT_EQ(level.exportFolder, "levels");
    EXPECT_TRUE(level.overwrite);
    EXPECT_FALSE(level.freeAfterExport);
    EXPECT_FALSE(level.removeAtGameEnd);
    // Same file name as the first entry without its folder, with its own size and export mode.
    const CDataFile& absent = loaded_.includedFiles[1];
    EXPECT_EQ(absent.fileName, "level.txt");
    EXPECT_TRUE(absent.stored);
    EXPECT_EQ(absent.size, 18);
    EXPECT_TRUE(absent.data.empty());
    EXPECT_EQ(absent.exportMode, 1);
    const CDataFile& notStored = loaded_.includedFiles[2];
    EXPECT_EQ(notStored.fileName, "not_stored.txt");
    EXPECT_FALSE(notStored.stored);
    EXPECT_EQ(notStored.exportMode, 2);
    // Every included file comes back equal to what was built.
    EXPECT_EQ(loaded_.includedFiles, built_.includedFiles);

    const CGameInfo& info = loaded_.gameInfo;
    EXPECT_EQ(info.text, Bytes("{\\rtf1\\ansi Game information\\par}"));
    EXPECT_EQ(info.backgroundColor, 0xE0FFFF);
    EXPECT_TRUE(info.showInGameWindow);
    EXPECT_EQ(info.caption, "\xDC"
                            "ber");
    EXPECT_EQ(info.left, -1);
    EXPECT_EQ(info.top, 10);
    EXPECT_EQ(info.width, 400);
    EXPECT_EQ(info.height, 300);
    EXPECT_FALSE(info.showBorder);
    EXPECT_FALSE(info.sizeable);
    EXPECT_TRUE(info.stayOnTop);
    EXPECT_FALSE(info.freezeGame);

    EXPECT_EQ(loaded_.libraryCode,
              (std::vector<std::string>{"globalvar lib_ready;", "lib_ready = true\r\n"}));
}

TEST_F(FixtureProject, EveryRecordReadsBackAsBuilt) {
    EXPECT_EQ(loaded_.settings, built_.settings);
    // Compares two lists slot by slot: count, existence and name, and the records only where both
    // exist. A failed ASSERT returns only from this lambda, so the later lists are still compared.
    auto sameList = [](const auto& a, const auto& b, const char* what) {
        ASSERT_EQ(a.Count(), b.Count()) << what;
        for (int i = 0; i < a.Count(); ++i) {
            EXPECT_EQ(a.Exists(i), b.Exists(i)) << what << " " << i;
            EXPECT_EQ(a.Name(i), b.Name(i)) << what << " " << i;
            if (a.Exists(i) && b.Exists(i)) {
                EXPECT_EQ(*a.Get(i), *b.Get(i)) << what << " " << i;
            }
        }
    };
    sameList(loaded_.backgrounds, built_.backgrounds, "background");
    sameList(loaded_.paths, built_.paths, "path");
    sameList(loaded_.scripts, built_.scripts, "script");
    sameList(loaded_.fonts, built_.fonts, "font");
    // Rooms only differ where loading stretches a layer over the room.
    CRoom room = *built_.rooms.Get(0);
    // The background on layer 0 is the 4×2 tiles image, stretched over the 320×240 room: 320 / 4 =
    // 80 and 240 / 2 = 120.
    room.backgrounds[0].xscale = 80;
    room.backgrounds[0].yscale = 120;
    EXPECT_EQ(*loaded_.rooms.Get(0), room);
    EXPECT_EQ(*loaded_.rooms.Get(2), *built_.rooms.Get(2));
    ASSERT_EQ(loaded_.triggers.size(), built_.triggers.size());
    for (size_t i = 0; i < loaded_.triggers.size(); ++i) {
        // Null slots must match before any trigger is dereferenced.
        ASSERT_EQ(bool(loaded_.triggers[i]), bool(built_.triggers[i])) << i;
        if (loaded_.triggers[i]) {
            EXPECT_EQ(*loaded_.triggers[i], *built_.triggers[i]) << i;
        }
    }
    EXPECT_EQ(loaded_.constants, built_.constants);
    EXPECT_EQ(loaded_.gameInfo, built_.gameInfo);
    EXPECT_EQ(loaded_.libraryCode, built_.libraryCode);
    EXPECT_EQ(loaded_.roomOrder, built_.roomOrder);
    EXPECT_EQ(loaded_.lastInstanceId, built_.lastInstanceId);
    EXPECT_EQ(loaded_.lastTileId, built_.lastTileId);
}

// ---- Complaints name the file and the line ------------------------------------------------

struct ErrorCase {
    // Also used to pick the one case that needs a real PNG written.
    const char* what;
    std::map<std::string, std::string> files; // project.yaml included
    std::string expected;                     // after the project folder and "/"
    bool prefixOnly = false;                  // the rest comes from a library
};

// Most manifests need a room, since a game without one is an error. This prefix takes two lines,
// so lines after it start at 3.
const char* const kRoom = "rooms:\n  - name: rm\n";

TEST(ProjectErrors, NameTheFileAndTheLine) {
    const std::vector<ErrorCase> cases = {
        {"unknown key",
         {{"project.yaml", "sprites:\n  - name: s\n    orign: [1, 2]\n"}},
         "project.yaml:3: unknown key 'orign' in sprite"},
        {"unknown top-level key",
         {{"project.yaml", std::string(kRoom) + "sprits: []\n"}},
         "project.yaml:3: unknown key 'sprits' in the manifest"},
        {"bad integer",
         {{"project.yaml", std::string(kRoom) + "objects:\n  - name: o\n    depth: deep\n"}},
         "project.yaml:5: 'depth' must be an integer"},
        {"bad boolean",
         {{"project.yaml", std::string(kRoom) + "objects:\n  - name: o\n    solid: maybe\n"}},
         "project.yaml:5: 'solid' must be true or false"},
        {"integer out of range",
         {{"project.yaml", "game:\n  id: 4294967296\n"}},
         "project.yaml:2: 'id' is out of range"},
        {"list expected",
         {{"project.yaml", "sprites: spr\n"}},
         "project.yaml:1: 'sprites' must be a list"},
        {"missing name",
         {{"project.yaml", "backgrounds:\n  - image: a.png\n"}},
         "project.yaml:2: missing key 'name'"},
        {"duplicate key",
         {{"project.yaml", std::string(kRoom) + "    width: 1\n    width: 2\n"}},
         "project.yaml:4: duplicate key 'width'"},
        {"duplicate name",
         {{"project.yaml", "rooms:\n  - name: rm\n  - name: rm\n"}},
         "project.yaml:3: duplicate room name 'rm'"},
        {"unknown reference",
         {{"project.yaml", std::string(kRoom) + "objects:\n  - name: o\n    sprite: spr_x\n"}},
         "project.yaml:5: unknown sprite 'spr_x'"},
        {"missing file",
         {{"project.yaml", std::string(kRoom) + "sprites:\n  - name: s\n    image: none.png\n"}},
         "project.yaml:5: file 'none.png' not found"},
        {"file outside the project",
         {{"project.yaml", std::string(kRoom) + "scripts:\n  - name: s\n    code_file: ../x\n"}},
         "project.yaml:5: file '../x' is outside the project folder"},
        {"character without a Windows-1252 form in a code file",
         {{"project.yaml", std::string(kRoom) + "scripts:\n  - name: s\n    code_file: c/s.qs\n"},
          {"c/s.qs", "a = 1\nb = \"\xE2\x98\x83\"\n"}},
         "c/s.qs:2: character U+2603 has no Windows-1252 form"},
        {"malformed UTF-8 in a code file",
         {{"project.yaml", std::string(kRoom) + "scripts:\n  - name: s\n    code_file: s.qs\n"},
          {"s.qs", "\r\n\r\nx = \"\xFF\"\r\n"}},
         "s.qs:3: text is not valid UTF-8"},
        {"character without a Windows-1252 form in inline block code",
         {{"project.yaml", std::string(kRoom) + "scripts:\n  - name: s\n    code: |\n      a = 1\n "
                                                "     b = '\xE2\x82\xAC\xE2\x98\x83'\n"}},
         "project.yaml:7: character U+2603 has no Windows-1252 form"},
        {"character without a Windows-1252 form in a name",
         {{"project.yaml", "rooms:\n  - name: \"r\xCE\xB1\"\n"}},
         "project.yaml:2: character U+03B1 has no Windows-1252 form"},
        {"strip that does not split",
         {{"project.yaml",
           std::string(kRoom) + "sprites:\n  - name: s\n    image: s.png\n    subimages: 3\n"}},
         "project.yaml:5: 's.png' is 4 pixels wide, which does not split into 3 subimages"},
        {"file that is no PNG",
         {{"project.yaml", std::string(kRoom) + "backgrounds:\n  - name: b\n    image: b.png\n"},
          {"b.png", "GIF89a"}},
         "b.png: not a PNG image"},
        {"word not in the list",
         {{"project.yaml", "settings:\n  priority: urgent\n"}},
         "project.yaml:2: 'priority' must be an integer or one of: normal, high, highest"},
        {"no room",
         {{"project.yaml", "game:\n  id: 1\n"}},
         "project.yaml:1: a game needs at least one room"},
        {"alias",
         {{"project.yaml", std::string(kRoom) + "paths:\n  - &p {name: a}\n  - *p\n"}},
         "project.yaml:4: anchors and aliases are not supported"},
        {"syntax error",
         {{"project.yaml", "rooms:\n  - name: [rm\n"}},
         "project.yaml:3: YAML syntax error: ",
         true},
        {"event given twice",
         {{"project.yaml", std::string(kRoom) +
                               "objects:\n  - name: o\n    events:\n      - type: create\n"
                               "      - {type: create, number: 0}\n"}},
         "project.yaml:7: this event is given twice"},
        {"code action with arguments",
         {{"project.yaml",
           std::string(kRoom) +
               "objects:\n  - name: o\n    events:\n      - type: draw\n"
               "        actions:\n          - code: x\n            arguments: [1]\n"}},
         "project.yaml:9: a code action takes its code as its one argument"},
    };
    // Each case gets a fresh folder, so no file from one case reaches the next.
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        for (const auto& [name, content] : c.files) folder.Write(name, content);
        // The strip case needs a real 4×1 PNG, which only the encoder can make.
        if (std::string(c.what) == "strip that does not split")
            folder.WritePng("s.png", 4, 1, {0, 0, 0, 0});
        CGameData game;
        std::string error;
        EXPECT_FALSE(BuildProject(folder.Path(), game, error)) << c.what;
        // The folder path is part of every message, so the expected text is built per folder.
        std::string expected = folder.Path() + "/" + c.expected;
        if (c.prefixOnly) {
            // For library-made messages, only the start up to the known prefix is compared.
            EXPECT_EQ(error.substr(0, expected.size()), expected) << c.what << ": " << error;
        } else
            EXPECT_EQ(error, expected) << c.what;
    }
}

TEST(ProjectErrors, MissingManifest) {
    TempFolder folder;
    CGameData game;
    std::string error;
    // Given with a trailing slash, the folder still yields a single slash before project.yaml in
    // the message.
    EXPECT_FALSE(BuildProject(folder.Path() + "/", game, error));
    EXPECT_EQ(error, folder.Path() + "/project.yaml: no such file");
}

// ---- Defaults of a small project ----------------------------------------------------------

TEST(ProjectDefaults, SmallProjectGetsTheRecordDefaults) {
    TempFolder folder;
    // Rooms a, an empty slot, and b, so room b is number 2.
    folder.Write("project.yaml", "rooms:\n  - name: a\n  - ~\n  - name: b\n"
                                 "objects:\n  - name: o\n    events:\n      - type: step\n"
                                 "        actions:\n          - function: f\n");
    CGameData game;
    std::string error;
    ASSERT_TRUE(BuildProject(folder.Path(), game, error)) << error;
    EXPECT_EQ(game.roomOrder, (std::vector<int32_t>{0, 2})); // every room in index order
    EXPECT_EQ(game.libraryName, "D3DX8.dll");
    // With no instances, the last instance id is 100000.
    EXPECT_EQ(game.lastInstanceId, 100000);
    // A room with only a name equals the default room record.
    EXPECT_EQ(*game.rooms.Get(0), CRoom{});
    // The object's only event, a step event, is found as (3, 0).
    const CAction& a = game.objects.Get(0)->FindEvent(3, 0)->actions[0];
    // A function action defaults to execution type 1, kind 0, no target, applies-to -1 and no
    // arguments.
    EXPECT_EQ(a.executionType, 1);
    EXPECT_EQ(a.kind, 0);
    EXPECT_FALSE(a.hasTarget);
    EXPECT_EQ(a.appliesTo, -1);
    EXPECT_EQ(a.argumentCount, 0);
    CGameData loaded = WriteAndLoad(game);
    // The empty slot and the name of slot 2 survive the write and load.
    EXPECT_EQ(loaded.rooms.Name(2), "b");
    EXPECT_FALSE(loaded.rooms.Exists(1));
}

// ---- Fonts rendered from the system ------------------------------------------------------

TEST(ProjectFonts, AFontWithoutSheetIsRenderedFromTheSystemFont) {
    // The first font has no glyph table, so it is rendered from the named system font; the second
    // gives its own table.
    TempFolder folder;
    folder.Write("project.yaml", std::string(kRoom) + "fonts:\n"
                                                      "  - name: fnt_title\n"
                                                      "    font_name: Liberation Serif\n"
                                                      "    size: 14\n"
                                                      "    bold: true\n"
                                                      "    first: 65\n"
                                                      "    last: 90\n"
                                                      "  - name: fnt_table\n"
                                                      "    glyphs:\n"
                                                      "      A: [0, 0, 2, 2, 3, 0]\n");
    CGameData game;
    std::string error;
    ASSERT_TRUE(BuildProject(folder.Path(), game, error)) << error;
    const CFont& f = *game.fonts.Get(0);
    EXPECT_EQ(f.name, "Liberation Serif");
    EXPECT_EQ(f.size, 14);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.first, 65);
    EXPECT_EQ(f.last, 90);
    // The rendered sheet is at least 128 pixels wide.
    ASSERT_GE(f.sheetWidth, 128);
    // One byte per sheet pixel, with no padding.
    ASSERT_EQ(f.sheet.size(), size_t(f.sheetWidth) * size_t(f.sheetHeight));
    // The named family is the one rendered: its advances, not those of the default font.
    auto serif = platform::CPlatformFont::Open("Liberation Serif", 14, true, false);
    ASSERT_TRUE(serif);
    // Checking the family rules out a fallback font, whose advances would prove nothing.
    ASSERT_EQ(serif->Family(), "Liberation Serif");
    for (int c = 65; c <= 90; ++c) {
        const RGlyph& g = f.glyphs[size_t(c)];
        // Each glyph's advance is the width the serif font gives that one character.
        EXPECT_EQ(g.advance, serif->TextWidth(char32_t(c))) << c;
        EXPECT_GT(g.height, 14) << c; // a 19-pixel em and more
        int ink = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x)
                ink += f.sheet[size_t(y) * size_t(f.sheetWidth) + size_t(x)] > 0;
        EXPECT_GT(ink, 0) << c;
    }
    // Codes 64 and 91, just outside 65..90, stay default.
    EXPECT_EQ(f.glyphs[64], RGlyph{});
    EXPECT_EQ(f.glyphs[91], RGlyph{});
    // A font with a glyph table of its own is taken as given.
    const CFont& table = *game.fonts.Get(1);
    // A width of 0 shows that no sheet was rendered for a font that gives its own table.
    EXPECT_EQ(table.sheetWidth, 0);
    EXPECT_EQ(table.glyphs['A'], (RGlyph{0, 0, 2, 2, 3, 0}));
    // The rendered sheet is stored and read back whole.
    CGameData loaded = WriteAndLoad(game);
    // The whole font, sheet included, comes back equal.
    EXPECT_EQ(*loaded.fonts.Get(0), f);
}

} // namespace
