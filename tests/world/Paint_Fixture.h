// Room drawing and the drawing functions on the shared headless device: a fixture game whose
// sprites and backgrounds have real pixels and textures, drawn through the room painter.
#pragma once

#include "World_Fixture.h"

#include "../graphics/Draw_Fixture.h"

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Device_Recording.h"

#include <vector>

namespace quarrow::test {

class PaintTest : public WorldTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The back buffer (and room size) w x h, cleared black.
    void Use(int32_t w, int32_t h);
    // A sprite with one subimage per entry of `images` (each w x h words, rows from the top)
    // and its textures.
    int Sprite(int32_t w, int32_t h, int32_t xorigin, int32_t yorigin,
               const std::vector<std::vector<uint32_t>>& images);
    int SolidSprite(int32_t w, int32_t h, uint32_t word, int32_t xorigin = 0, int32_t yorigin = 0) {
        return Sprite(w, h, xorigin, yorigin, {std::vector<uint32_t>(size_t(w) * h, word)});
    }
    int Background(int32_t w, int32_t h, const std::vector<uint32_t>& words);
    int SolidBackground(int32_t w, int32_t h, uint32_t word) {
        return Background(w, h, std::vector<uint32_t>(size_t(w) * h, word));
    }
    RImage Screen() { return ReadAll(*d); }

    Device* d = nullptr;
    // For tests that look at the draws themselves (outlives the display's use of it).
    platform::RecordingDevice recorder{16, 12};
    // A new one for every Use.
    std::optional<CGraphics> graphics;
};

} // namespace quarrow::test
