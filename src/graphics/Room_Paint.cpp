/*
 * Supplies the painter callbacks that room drawing uses to put pixels on screen. Each callback
 * builds a tiled area or a quad and hands it to the Draw_ helpers after setting the depth.
 * Room_Painter returns a painter without particle callbacks, so its depth merge sees no particle
 * systems. Screen_Painter fills only the unset members of the painter kept in the graphics state,
 * adding the particle depth query and particle drawing. It returns that stored painter, so later
 * changes to it persist; Screen_DrawRoom draws with it when a display device exists.
 */
#include "graphics/Room_Paint.h"

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Particle_Main.h"
#include "data/Background_Class.h"
#include "data/Room_Main.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "world/Instance_Class.h"
#include "world/Run_Global.h"

#include <cmath>

namespace quarrow {

namespace {

void PaintLayer(const CBack& layer, const RRoomRect& area, double z) {
    const CBackground* back = GameBackground(layer.background);
    if (!back) return;
    Draw_SetDepth(z);
    RTiled t;
    t.texture = back->texture;
    t.x = layer.x;
    t.y = layer.y;
    t.tileHorizontal = layer.tileHorizontal;
    t.tileVertical = layer.tileVertical;
    // The tiled area is the whole rectangle being drawn, while the pattern is anchored at the
    // layer's x and y.
    t.left = area.left;
    t.top = area.top;
    t.width = area.right - area.left;
    t.height = area.bottom - area.top;
    t.xscale = layer.xscale;
    t.yscale = layer.yscale;
    t.color = Draw_ColorWord(layer.blend, layer.alpha);
    Draw_Tiled(t);
}

void PaintTile(const RTile& tile, double z) {
    const CBackground* back = GameBackground(tile.background);
    if (!back) return;
    Draw_SetDepth(z);
    RQuad q;
    q.texture = back->texture;
    // left, top, width and height pick the part of the background texture; x and y place it in the
    // room, and all four corners take one colour.
    q.left = tile.left;
    q.top = tile.top;
    q.width = tile.width;
    q.height = tile.height;
    q.x = tile.x;
    q.y = tile.y;
    q.xscale = tile.xscale;
    q.yscale = tile.yscale;
    const uint32_t c = Draw_ColorWord(tile.blend, tile.alpha);
    for (uint32_t& corner : q.colors) corner = c;
    Draw_Quad(q);
}

// The texture of a sprite's subimage, -1 when there is none.
int32_t SubimageTexture(const CSprite& sprite, int64_t index) {
    // Draw_Subimage maps the index against the image count; a result outside the texture list
    // gives -1.
    const int32_t sub = Draw_Subimage(index, sprite.ImageCount());
    if (sub < 0 || size_t(sub) >= sprite.textures.size()) return -1;
    return sprite.textures[size_t(sub)];
}

void PaintSprite(const CInstance& inst, double z) {
    const CSprite* sprite = GameSprite(inst.sprite_index);
    if (!sprite) return;
    RQuad q;
    // image_index is floored before rounding, so 2.9 selects subimage 2. When Draw_WholeQuad
    // fails, nothing is drawn and the depth is left unchanged.
    if (!Draw_WholeQuad(SubimageTexture(*sprite, RoundToInt64(std::floor(inst.image_index))), q))
        return;
    Draw_SetDepth(z);
    q.x = inst.x;
    q.y = inst.y;
    q.originX = sprite->xOrigin;
    q.originY = sprite->yOrigin;
    // An unscaled, unrotated, white-blended and fully opaque sprite keeps the quad's scale, angle
    // and corner colours as they are.
    const bool plain = inst.image_xscale == 1 && inst.image_yscale == 1 && inst.image_angle == 0 &&
                       inst.image_blend == 0xFFFFFF && inst.image_alpha == 1;
    if (!plain) {
        q.xscale = inst.image_xscale;
        q.yscale = inst.image_yscale;
        q.angle = inst.image_angle;
        const uint32_t c = Draw_ColorWord(inst.image_blend, inst.image_alpha);
        for (uint32_t& corner : q.colors) corner = c;
    }
    Draw_Quad(q);
}

// The world keeps no subimage for the cursor: its first one.
void PaintCursor(int32_t spriteIndex, double z) {
    const CSprite* sprite = GameSprite(spriteIndex);
    if (!sprite) return;
    RQuad q;
    if (!Draw_WholeQuad(SubimageTexture(*sprite, 0), q)) return;
    Draw_SetDepth(z);
    // The cursor is drawn at the mouse position with the sprite's origin, without scale, angle or
    // colour.
    q.x = World().input.mouseX;
    q.y = World().input.mouseY;
    q.originX = sprite->xOrigin;
    q.originY = sprite->yOrigin;
    Draw_Quad(q);
}

} // namespace

RRoomPainter Room_Painter() {
    RRoomPainter p;
    p.layer = PaintLayer;
    p.tile = PaintTile;
    p.sprite = PaintSprite;
    p.cursor = PaintCursor;
    return p;
}

RRoomPainter& Screen_Painter() {
    RRoomPainter& p = Graphics().screenPainter;
    // Only unset members are filled, so callbacks already placed in the stored painter are kept.
    if (!p.layer) p.layer = PaintLayer;
    if (!p.tile) p.tile = PaintTile;
    if (!p.sprite) p.sprite = PaintSprite;
    if (!p.cursor) p.cursor = PaintCursor;
    if (!p.particleDepth) p.particleDepth = Particles_NextDepth;
    if (!p.particles) p.particles = Particles_DrawDepth;
    return p;
}

void Screen_DrawRoom() {
    // Nothing is drawn when there is no display device.
    if (platform::Device* device = Display().device) Room_Draw(*device, Screen_Painter());
}

} // namespace quarrow
