// Sprites with real masks for the collision tests: full rectangles and precise masks drawn
// from rows of text ('#' collides).
#pragma once

#include "World_Fixture.h"

#include "data/Sprite_Class.h"

#include <string>
#include <vector>

namespace quarrow::test {

class CollisionTest : public WorldTest {
  protected:
    // One image per entry of `images`, each drawn from its rows; one precise mask per image
    // when `separate`, else one for all.
    int PatternSprite(const std::vector<std::vector<std::string>>& images, int xorigin = 0,
                      int yorigin = 0, bool separate = false);
    int PatternSprite(const std::vector<std::string>& rows, int xorigin = 0, int yorigin = 0) {
        return PatternSprite(std::vector<std::vector<std::string>>{rows}, xorigin, yorigin);
    }
    int SolidObject(const std::string& name, int sprite);
};

} // namespace quarrow::test
