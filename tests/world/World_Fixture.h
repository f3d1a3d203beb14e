// A game made in code for the world's tests: sprites and objects with code actions, one
// run-time room, errors collected instead of shown, and helpers to run code for an instance.
#pragma once

#include "data/Game_Data.h"
#include "script/Code_Error.h"
#include "script/Script_State.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quarrow::test {

class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // ---- building the game (before Start) ----
    int AddSprite(int w, int h, int xorigin, int yorigin, int images = 1);
    // A w x h sprite whose whole image collides.
    int AddBlockSprite(int w, int h, int xorigin = 0, int yorigin = 0);
    int AddObject(const std::string& name, int sprite = -1, int parent = -1);
    // Appends a code action to event (type, number) of the object.
    void AddCode(int object, int type, int number, const std::string& code);
    // Appends an action as given.
    void AddAction(int object, int type, int number, const CAction& action);

    // Makes the game the world's, with one empty current room (index 0).
    void Start();
    // A new world for the game, in place of the one before.
    void NewWorld();

    // ---- running ----
    CInstance* Place(int object, double x = 0, double y = 0);
    // Runs a program for self (and other = self); fails the test on a compile error.
    RValue Run(CInstance* self, const std::string& code);
    // The global string variable `trace`, empty at Start.
    std::string Trace();
    void ClearTrace();

    // The test's own script state, with every family of built-in functions; ends after the
    // world at TearDown.
    std::unique_ptr<CScriptState> script;
    CGameData game;
    // Before Start, a world without a game.
    std::unique_ptr<RWorld> world;
    CRunRoom* room = nullptr;
    std::vector<std::string> errors; // every displayed error, in order
};

// Windows line ends shown as "|" so that messages compare readably.
std::string Flat(std::string s);

} // namespace quarrow::test
