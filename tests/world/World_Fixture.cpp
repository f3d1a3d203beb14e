/*
 * Builds a small game in code, turns it into a running world, and runs script code against its
 * instances. SetUp gives the game one room named room0 and sends every displayed error into errors
 * instead of showing it. Until Start, the world has no game. Start replaces that world with one
 * made from the game, makes a run-time copy of room 0 the current room, and sets the global trace
 * to an empty string. Objects and code actions therefore have to be added before Start for the new
 * world to see them.
 */
#include "World_Fixture.h"

#include "runner/Runner_Functions.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"

namespace quarrow::test {

// A "\r\n" pair and a lone "\r" each become one "|", while a lone "\n" is kept. For example,
// "a\r\nb\rc" gives "a|b|c".
std::string Flat(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '|';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

void WorldTest::SetUp() {
    script = std::make_unique<CScriptState>(Runner_FunctionFamilies());
    ErrorHooks().show = [this](const std::string& text, bool) {
        errors.push_back(Flat(text));
        return false;
    };
    game.rooms.Append(std::make_unique<CRoom>(), "room0");
    game.roomOrder = {0};
    game.lastInstanceId = 100500;
    world = std::make_unique<RWorld>();
}

// room points into the world's rooms, so it is cleared before the world is destroyed. The world
// ends before the script state it was run with.
void WorldTest::TearDown() {
    room = nullptr;
    world.reset();
    script.reset();
}

int WorldTest::AddSprite(int w, int h, int xorigin, int yorigin, int images) {
    auto s = std::make_unique<CSprite>();
    for (int i = 0; i < images; ++i) s->images.emplace_back(w, h);
    s->xOrigin = xorigin;
    s->yOrigin = yorigin;
    // The box edges are inclusive, so a 16 x 8 sprite has the box 0..15 by 0..7.
    s->bbox = RBox{0, 0, w - 1, h - 1};
    // The count taken before Append is the new sprite's index. It also gives the names spr0, spr1
    // and so on.
    const int index = game.sprites.Count();
    game.sprites.Append(std::move(s), "spr" + std::to_string(index));
    return index;
}

int WorldTest::AddBlockSprite(int w, int h, int xorigin, int yorigin) {
    const int s = AddSprite(w, h, xorigin, yorigin);
    game.sprites.Get(s)->MakeMasks(RMaskOptions{kMaskRectangle, 0, false, kBoxFullImage, {}});
    return s;
}

int WorldTest::AddObject(const std::string& name, int sprite, int parent) {
    auto o = std::make_unique<CObject>();
    o->sprite = sprite;
    o->parent = parent;
    const int index = game.objects.Count();
    game.objects.Append(std::move(o), name);
    return index;
}

void WorldTest::AddCode(int object, int type, int number, const std::string& code) {
    AddAction(object, type, number, CreateCodeAction(code));
}

void WorldTest::AddAction(int object, int type, int number, const CAction& action) {
    game.objects.Get(object)->GetEvent(type, number)->actions.push_back(action);
}

void WorldTest::NewWorld() {
    room = nullptr;
    world.reset();
    // The world is built from the game as it stands at this moment.
    world = std::make_unique<RWorld>(game);
}

void WorldTest::Start() {
    NewWorld();
    World().rooms.push_back(CRunRoom::FromResource(*game.rooms.Get(0)));
    room = World().rooms.back().get();
    World().room = room;
    World().roomIndex = 0;
    // An empty string, not 0, so that `global.trace += "L"` joins strings.
    SetGlobal(IdOfName("trace"), 0, RValue(""));
}

CInstance* WorldTest::Place(int object, double x, double y) {
    return room->AddInstance(object, x, y);
}

RValue WorldTest::Run(CInstance* self, const std::string& code) {
    std::string error;
    std::unique_ptr<CCode> c = CompileCode(code, false, &error);
    RValue result;
    // When compiling fails, the test fails and the default RValue is returned. A run-time error is
    // added as a failure with its text flattened, and the result is returned all the same.
    EXPECT_TRUE(c) << error;
    if (c && !Execute(*c, self, self, result)) ADD_FAILURE() << Flat(LastCodeError());
    return result;
}

std::string WorldTest::Trace() {
    RValue v;
    GetGlobal(IdOfName("trace"), 0, v);
    return std::string(v.Str());
}

void WorldTest::ClearTrace() {
    SetGlobal(IdOfName("trace"), 0, RValue(""));
}

} // namespace quarrow::test
