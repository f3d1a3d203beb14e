/*
 * Sets up the paint fixture. Each test gets a fresh display over the shared device at 16 x 12.
 * Room 0 and any running room are kept the same size as the back buffer. The helpers turn pixel
 * words into sprite and background textures through Textures(), so room drawing reads real images.
 */
#include "Paint_Fixture.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Window.h"
#include "world/Path_Main.h"

namespace quarrow::test {

void PaintTest::SetUp() {
    WorldTest::SetUp();
    // The display before the device: the drawing functions need one even when skipped.
    graphics.emplace();
    QUARROW_SHARED_DEVICE(d);
    Use(16, 12);
}

void PaintTest::TearDown() {
    graphics.reset();
    WorldTest::TearDown();
}

// Room 0 and the running room are resized along with the display so that drawing and room bounds
// agree.
void PaintTest::Use(int32_t w, int32_t h) {
    UseDisplay(graphics, *d, w, h);
    CRoom& r = *game.rooms.Get(0);
    r.width = w;
    r.height = h;
    if (room) {
        room->width = w;
        room->height = h;
    }
}

int PaintTest::Sprite(int32_t w, int32_t h, int32_t xorigin, int32_t yorigin,
                      const std::vector<std::vector<uint32_t>>& images) {
    const int s = AddSprite(w, h, xorigin, yorigin, int(images.size()));
    CSprite& sprite = *game.sprites.Get(s);
    for (size_t i = 0; i < images.size(); ++i) {
        sprite.images[i].pixels = images[i];
        // Textures are pushed in subimage order, so texture i is made from images[i].
        sprite.textures.push_back(Textures().CreateFromImage(sprite.images[i]));
    }
    return s;
}

int PaintTest::Background(int32_t w, int32_t h, const std::vector<uint32_t>& words) {
    auto b = std::make_unique<CBackground>();
    b->image = TBitmap32(w, h);
    b->image.pixels = words;
    b->texture = Textures().CreateFromImage(b->image);
    // The count is read before Append, so it is the new background's index and also names it
    // "bg<index>".
    const int index = game.backgrounds.Count();
    game.backgrounds.Append(std::move(b), "bg" + std::to_string(index));
    return index;
}

} // namespace quarrow::test
