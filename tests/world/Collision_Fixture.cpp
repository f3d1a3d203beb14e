/*
 * Builds collision test sprites from rows of text, where each '#' becomes an opaque white pixel,
 * then makes their precise masks and appends them to the game's sprite list. It also makes objects
 * that are marked solid, for the solid rule.
 */
#include "Collision_Fixture.h"

#include <memory>

namespace quarrow::test {

int CollisionTest::PatternSprite(const std::vector<std::vector<std::string>>& images, int xorigin,
                                 int yorigin, bool separate) {
    auto s = std::make_unique<CSprite>();
    for (const std::vector<std::string>& rows : images) {
        // The width comes from the first row only, so an image with no rows is 0 by 0.
        const int h = int(rows.size()), w = rows.empty() ? 0 : int(rows[0].size());
        TBitmap32 img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rows[size_t(y)][size_t(x)] == '#') img.SetPixel(x, y, 0xFFFFFFFFu);
        s->images.push_back(std::move(img));
    }
    s->xOrigin = xorigin;
    s->yOrigin = yorigin;
    RMaskOptions precise;
    precise.separate = separate;
    s->MakeMasks(precise);
    const int index = game.sprites.Count();
    game.sprites.Append(std::move(s), "pattern" + std::to_string(index));
    return index;
}

int CollisionTest::SolidObject(const std::string& name, int sprite) {
    const int o = AddObject(name, sprite);
    game.objects.Get(o)->solid = true;
    return o;
}

} // namespace quarrow::test
