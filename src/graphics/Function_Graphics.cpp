/*
 * Implements the script-callable drawing functions and hands them to the registry as one
 * name-to-function table through DrawFunctions. Each function takes the registry's arguments
 * (self, other, count, result, argument array), reads its arguments by position with the Arg
 * helpers and forwards them to Draw_ or Display_ calls. The setters change the shared drawing
 * state that later calls read through DrawState, so a colour or alpha set in one script call
 * applies to every following primitive. The sprite, background and surface functions share
 * templates: Source turns the leading arguments into a texture and origin and moves the argument
 * pointer past them, so each template reads its remaining arguments from index 0.
 */
#include "graphics/Function_Graphics.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "world/Instance_Class.h"
#include "world/Path_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <cmath>

namespace quarrow {

namespace {

using platform::EBlend;

// A colour argument with the drawing alpha.
uint32_t Word(const RValue* a, int i) {
    // The alpha comes from the current drawing state, so a colour argument in a "_color" variant
    // such as draw_point_color still follows draw_set_alpha.
    return Draw_ColorWord(ArgColour(a, i), DrawState().alpha);
}

// A colour argument with an alpha argument.
uint32_t Word(const RValue* a, int colour, int alpha) {
    // Both positions are argument indices; draw_vertex_color passes (2, 3), so argument 2 is the
    // colour and argument 3 its alpha.
    return Draw_ColorWord(ArgColour(a, colour), ArgReal(a, alpha));
}

// The colour word already held in the drawing state, used for every end or corner of a primitive
// that takes no colour argument.
uint32_t Current() {
    return DrawState().colorWord;
}

// ---- state ----

void F_draw_set_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_SetColor(ArgColour(a, 0));
}

void F_draw_set_alpha(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_SetAlpha(ArgReal(a, 0));
}

void F_draw_get_color(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.SetReal(Draw_GetColor());
}

void F_draw_get_alpha(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.SetReal(DrawState().alpha);
}

void F_draw_set_blend_mode(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Mode 1 adds the source (SrcAlpha, One), and modes 2 and 3 use the inverted source colour.
    // Every other value, 0 or out of range alike, falls back to ordinary alpha blending, so
    // draw_set_blend_mode(7) behaves as mode 0.
    switch (ArgInt(a, 0)) {
    case 1:
        Display_SetBlend(EBlend::SrcAlpha, EBlend::One);
        break;
    case 2:
        Display_SetBlend(EBlend::SrcAlpha, EBlend::InvSrcColor);
        break;
    case 3:
        Display_SetBlend(EBlend::Zero, EBlend::InvSrcColor);
        break;
    default:
        Display_SetBlend(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
        break;
    }
}

// Argument 0 becomes the first factor and argument 1 the second, the same order the switch above
// uses for source and destination.
void F_draw_set_blend_mode_ext(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The device ignores factors it does not know, as Direct3D does.
    Display_SetBlend(EBlend(uint32_t(ArgInt(a, 0))), EBlend(uint32_t(ArgInt(a, 1))));
}

void F_draw_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The alpha is fixed at 1.0 here, whatever draw_set_alpha last set.
    Draw_Clear(Draw_ColorWord(ArgColour(a, 0), 1.0));
}

void F_draw_clear_alpha(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 0 is the colour and argument 1 its alpha.
    Draw_Clear(Word(a, 0, 1));
}

void F_draw_set_circle_precision(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_SetCirclePrecision(ArgInt(a, 0));
}

void F_texture_set_interpolation(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetInterpolation(ArgFlag(a, 0));
}

void F_texture_set_blending(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetTextureBlending(ArgFlag(a, 0));
}

void F_texture_set_repeat(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetRepeat(ArgFlag(a, 0));
}

// ---- primitives ----

void F_draw_point(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Point(ArgReal(a, 0), ArgReal(a, 1), Current());
}

void F_draw_point_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Point(ArgReal(a, 0), ArgReal(a, 1), Word(a, 2));
}

void F_draw_line(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Line(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Current(), Current());
}

void F_draw_line_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Line(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Word(a, 4), Word(a, 5));
}

void F_draw_line_width(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_LineWidth(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), ArgReal(a, 4),
                   Current(), Current());
}

void F_draw_line_width_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_LineWidth(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), ArgReal(a, 4),
                   Word(a, 5), Word(a, 6));
}

void F_draw_rectangle(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const uint32_t c = Current();
    // The one current colour word is copied to all four corners.
    Draw_Rectangle(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), {c, c, c, c},
                   ArgFlag(a, 4));
}

void F_draw_rectangle_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Each corner gets its own colour argument, and all four share the current drawing alpha.
    Draw_Rectangle(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3),
                   {Word(a, 4), Word(a, 5), Word(a, 6), Word(a, 7)}, ArgFlag(a, 8));
}

void F_draw_roundrect(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_RoundRect(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Current(), Current(),
                   ArgFlag(a, 4));
}

void F_draw_roundrect_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_RoundRect(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Word(a, 4),
                   Word(a, 5), ArgFlag(a, 6));
}

void F_draw_triangle(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Triangle(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), ArgReal(a, 4),
                  ArgReal(a, 5), Current(), Current(), Current(), ArgFlag(a, 6));
}

void F_draw_triangle_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Triangle(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), ArgReal(a, 4),
                  ArgReal(a, 5), Word(a, 6), Word(a, 7), Word(a, 8), ArgFlag(a, 9));
}

void F_draw_circle(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Circle(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), Current(), Current(), ArgFlag(a, 3));
}

void F_draw_circle_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Circle(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), Word(a, 3), Word(a, 4), ArgFlag(a, 5));
}

void F_draw_ellipse(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Ellipse(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Current(), Current(),
                 ArgFlag(a, 4));
}

void F_draw_ellipse_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Ellipse(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Word(a, 4), Word(a, 5),
                 ArgFlag(a, 6));
}

void F_draw_arrow(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Arrow(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), ArgReal(a, 4));
}

void F_draw_button(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_Button(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), ArgFlag(a, 4));
}

void F_draw_healthbar(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The three colours are stored as plain colours, not as words built by Draw_ColorWord; any
    // alpha is applied by Draw_HealthBar.
    RHealthBar bar;
    bar.x1 = ArgReal(a, 0);
    bar.y1 = ArgReal(a, 1);
    bar.x2 = ArgReal(a, 2);
    bar.y2 = ArgReal(a, 3);
    bar.amount = ArgReal(a, 4);
    bar.backColour = ArgColour(a, 5);
    bar.minColour = ArgColour(a, 6);
    bar.maxColour = ArgColour(a, 7);
    bar.direction = ArgInt(a, 8);
    bar.showBack = ArgFlag(a, 9);
    bar.showBorder = ArgFlag(a, 10);
    Draw_HealthBar(bar);
}

void F_draw_path(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const CPathCurve* curve = Path_Curve(ArgInt(a, 0));
    // An unknown path index is reported and nothing is drawn.
    if (!curve) {
        ReportRuntimeError("Trying to drawn non-existing path.", false);
        return;
    }
    const std::vector<RComputedPoint>& p = curve->Points();
    // An empty path draws nothing, and so does a one-point path, because the loop below needs
    // start + 1 < size.
    if (p.empty()) return;
    // A relative path starts at (x, y).
    double dx = 0, dy = 0;
    // When argument 3 is false, every point is shifted so that the first one lands on (x, y). With
    // a first point (10, 20) and x = 100, y = 50, the offset is (90, 30). When it is true, the
    // points keep their stored coordinates and arguments 1 and 2 are not read.
    if (!ArgFlag(a, 3)) {
        dx = ArgReal(a, 1) - p[0].x;
        dy = ArgReal(a, 2) - p[0].y;
    }
    // Through a buffer on the stack, each chunk starting where the one before ended.
    RPoint2 chunk[256];
    const size_t size = std::size(chunk);
    // The step of size - 1 (255) makes each chunk repeat the previous chunk's last point, so the
    // strips join without a gap. For 600 points, the chunks start at 0 (points 0–255), 255 (points
    // 255–510) and 510 (90 points); the next start, 765, ends the loop. Because size - start is at
    // least 2 inside the loop, every strip has two points or more.
    for (size_t start = 0; start + 1 < p.size(); start += size - 1) {
        const size_t n = std::min(size, p.size() - start);
        for (size_t i = 0; i < n; ++i) chunk[i] = RPoint2{p[start + i].x + dx, p[start + i].y + dy};
        Draw_LineStrip(std::span<const RPoint2>(chunk, n), Current());
    }
}

// ---- the primitive list ----

void F_draw_primitive_begin(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Passes -1 where a texture index would go, which is what draw_primitive_begin_texture fills
    // from argument 1.
    Draw_PrimitiveBegin(ArgInt(a, 0), -1);
}

void F_draw_primitive_begin_texture(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_PrimitiveBegin(ArgInt(a, 0), ArgInt(a, 1));
}

void F_draw_vertex(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Untextured vertices get texture coordinates (0, 0).
    Draw_PrimitiveVertex(ArgReal(a, 0), ArgReal(a, 1), 0, 0, Current());
}

void F_draw_vertex_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_PrimitiveVertex(ArgReal(a, 0), ArgReal(a, 1), 0, 0, Word(a, 2, 3));
}

void F_draw_vertex_texture(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_PrimitiveVertex(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Current());
}

void F_draw_vertex_texture_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_PrimitiveVertex(ArgReal(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), Word(a, 4, 5));
}

void F_draw_primitive_end(CInstance*, CInstance*, int, RValue&, RValue*) {
    Draw_PrimitiveEnd();
}

// ---- sprites and backgrounds ----

// What the leading arguments of a textured drawing function name: the texture and the
// origin. Sprites take (spr, subimg), backgrounds (back), surfaces (id); `a` is moved past
// them.
enum class ESource { Sprite, Background, Surface };
// Only the sprite branch of Source sets the origin, so backgrounds and surfaces keep origin (0,
// 0), and the texture stays -1 until a branch fills it.
struct RSource {
    int32_t texture = -1;
    double originX = 0, originY = 0;
};

// The pointer `a` is taken by reference and advanced by the arguments used: 2 for a sprite (index
// and subimage) and 1 otherwise. False means nothing should be drawn, either because the resource
// is missing (reported) or because the subimage has no texture (not reported).
template <ESource kKind> bool Source(CInstance* self, RValue*& a, RSource& src) {
    if constexpr (kKind == ESource::Sprite) {
        const CSprite* sprite = GameSprite(ArgInt(a, 0));
        if (!sprite) {
            ReportRuntimeError("Trying to draw non-existing sprite.", false);
            return false;
        }
        // The subimage is rounded. A negative value with a caller takes the floor of the caller's
        // image_index, so -1 with image_index 3.7 gives 3. The result is then passed to
        // Draw_Subimage with the image count.
        int64_t index = RoundToInt64(ArgReal(a, 1));
        // A negative subimage stands for the caller's current one.
        if (index < 0 && self) index = RoundToInt64(std::floor(self->image_index));
        const int32_t sub = Draw_Subimage(index, sprite->ImageCount());
        a += 2;
        // A subimage outside the texture list fails without a report. The pointer has already
        // moved, but callers stop on false anyway.
        if (sub < 0 || size_t(sub) >= sprite->textures.size()) return false;
        src.texture = sprite->textures[size_t(sub)];
        src.originX = sprite->xOrigin;
        src.originY = sprite->yOrigin;
    } else if constexpr (kKind == ESource::Background) {
        const CBackground* back = GameBackground(ArgInt(a, 0));
        if (!back) {
            ReportRuntimeError("Trying to draw non-existing background.", false);
            return false;
        }
        a += 1;
        src.texture = back->texture;
    } else {
        // The texture's image size is the surface's size.
        const RSurface* surface = Surface_Get(ArgInt(a, 0));
        if (!surface) {
            ReportRuntimeError("Trying to use non-existing surface.", false);
            return false;
        }
        a += 1;
        src.texture = surface->texture;
    }
    return true;
}

// All four corners get the same word, so the quad is tinted evenly.
void SetColours(RQuad& q, uint32_t c) {
    for (uint32_t& corner : q.colors) corner = c;
}

// (x, y) at the origin, white.
template <ESource kKind> void F_plain(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    RSource s;
    RQuad q;
    // Source must run first, because it moves `a` and supplies the texture. The short-circuit
    // means Draw_WholeQuad is never asked about the texture -1 left by a failed lookup, and its
    // own failure also means nothing is drawn.
    if (!Source<kKind>(self, a, s) || !Draw_WholeQuad(s.texture, q)) return;
    // Index 0 now comes after the source arguments. In draw_sprite(spr, sub, x, y), x was
    // originally at index 2.
    q.x = ArgReal(a, 0);
    q.y = ArgReal(a, 1);
    q.originX = s.originX;
    q.originY = s.originY;
    Draw_Quad(q);
}

// (x, y, xscale, yscale, rot, col, alpha)
template <ESource kKind> void F_ext(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    RSource s;
    RQuad q;
    if (!Source<kKind>(self, a, s) || !Draw_WholeQuad(s.texture, q)) return;
    q.x = ArgReal(a, 0);
    q.y = ArgReal(a, 1);
    q.originX = s.originX;
    q.originY = s.originY;
    q.xscale = ArgReal(a, 2);
    q.yscale = ArgReal(a, 3);
    q.angle = ArgReal(a, 4);
    // One colour (argument 5) with its alpha (argument 6) tints all four corners.
    SetColours(q, Word(a, 5, 6));
    Draw_Quad(q);
}

// (x, y, w, h[, col, alpha]): the image scaled to w x h, origin ignored.
template <ESource kKind, bool kColour>
void F_stretched(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    RSource s;
    RQuad q;
    if (!Source<kKind>(self, a, s) || !Draw_WholeQuad(s.texture, q)) return;
    const double w = ArgReal(a, 2), h = ArgReal(a, 3);
    // A width or height that is zero, negative or NaN draws nothing; the negated test also catches
    // NaN. This check also keeps the scales below from being zero or negative.
    if (!(w > 0) || !(h > 0)) return;
    q.x = ArgReal(a, 0);
    q.y = ArgReal(a, 1);
    // The scale makes the drawn size w. A 64-pixel-wide image with w = 128 gets an xscale of 2.
    // The origin fields are not set here.
    q.xscale = w / q.width;
    q.yscale = h / q.height;
    if constexpr (kColour) SetColours(q, Word(a, 4, 5));
    Draw_Quad(q);
}

// The part (left, top, width, height) of the source at (x, y), origin ignored, from the
// arguments after the source; `a` is moved past them.
template <ESource kKind> bool Part(CInstance* self, RValue*& a, RQuad& q) {
    RSource s;
    // Unlike the whole-image templates, no Draw_WholeQuad call is made; the region comes straight
    // from the arguments, and the texture is taken unchecked from Source.
    if (!Source<kKind>(self, a, s)) return false;
    q.texture = s.texture;
    q.left = ArgReal(a, 0);
    q.top = ArgReal(a, 1);
    q.width = ArgReal(a, 2);
    q.height = ArgReal(a, 3);
    q.x = ArgReal(a, 4);
    q.y = ArgReal(a, 5);
    // The pointer moves past the six region arguments, so F_part and F_general read their extra
    // arguments from index 0.
    a += 6;
    return true;
}

// (left, top, width, height, x, y[, xscale, yscale, col, alpha])
template <ESource kKind, bool kExt>
void F_part(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    RQuad q;
    if (!Part<kKind>(self, a, q)) return;
    if constexpr (kExt) {
        // In draw_sprite_part_ext(spr, sub, left, top, w, h, x, y, xs, ys, col, alpha), the
        // pointer has moved by 2 + 6, so xscale sits at index 0 and alpha at index 3.
        q.xscale = ArgReal(a, 0);
        q.yscale = ArgReal(a, 1);
        SetColours(q, Word(a, 2, 3));
    }
    Draw_Quad(q);
}

// (left, top, width, height, x, y, xscale, yscale, rot, c1, c2, c3, c4, alpha)
template <ESource kKind> void F_general(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    RQuad q;
    if (!Part<kKind>(self, a, q)) return;
    q.xscale = ArgReal(a, 0);
    q.yscale = ArgReal(a, 1);
    q.angle = ArgReal(a, 2);
    // Corners take colour arguments 3 to 6 in turn, and all share the alpha at argument 7.
    for (int i = 0; i < 4; ++i) q.colors[i] = Word(a, 3 + i, 7);
    Draw_Quad(q);
}

// (x, y[, xscale, yscale, col, alpha]): copies covering the room.
template <ESource kKind, bool kExt>
void F_tiled(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    RSource s;
    if (!Source<kKind>(self, a, s)) return;
    const CRunRoom* room = World().room;
    // With no current room nothing is drawn, since the area to cover is the room's width and
    // height.
    if (!room) return;
    RTiled t;
    t.texture = s.texture;
    t.x = ArgReal(a, 0);
    t.y = ArgReal(a, 1);
    t.width = room->width;
    t.height = room->height;
    t.originX = s.originX;
    t.originY = s.originY;
    // The plain variant leaves scale and colour at RTiled's defaults.
    if constexpr (kExt) {
        t.xscale = ArgReal(a, 2);
        t.yscale = ArgReal(a, 3);
        t.color = Word(a, 4, 5);
    }
    Draw_Tiled(t);
}

constexpr ESource kSpr = ESource::Sprite, kBack = ESource::Background, kSurf = ESource::Surface;

// Each source kind is registered with the same nine templates, differing only in the kind
// parameter, so a change to a template affects sprites, backgrounds and surfaces alike.
const RFunctionImpl kDrawFunctions[] = {
    {"draw_set_color", F_draw_set_color},
    {"draw_set_alpha", F_draw_set_alpha},
    {"draw_get_color", F_draw_get_color},
    {"draw_get_alpha", F_draw_get_alpha},
    {"draw_set_blend_mode", F_draw_set_blend_mode},
    {"draw_set_blend_mode_ext", F_draw_set_blend_mode_ext},
    {"draw_clear", F_draw_clear},
    {"draw_clear_alpha", F_draw_clear_alpha},
    {"draw_set_circle_precision", F_draw_set_circle_precision},
    {"texture_set_interpolation", F_texture_set_interpolation},
    {"texture_set_blending", F_texture_set_blending},
    {"texture_set_repeat", F_texture_set_repeat},
    {"draw_point", F_draw_point},
    {"draw_point_color", F_draw_point_color},
    {"draw_line", F_draw_line},
    {"draw_line_color", F_draw_line_color},
    {"draw_line_width", F_draw_line_width},
    {"draw_line_width_color", F_draw_line_width_color},
    {"draw_rectangle", F_draw_rectangle},
    {"draw_rectangle_color", F_draw_rectangle_color},
    {"draw_roundrect", F_draw_roundrect},
    {"draw_roundrect_color", F_draw_roundrect_color},
    {"draw_triangle", F_draw_triangle},
    {"draw_triangle_color", F_draw_triangle_color},
    {"draw_circle", F_draw_circle},
    {"draw_circle_color", F_draw_circle_color},
    {"draw_ellipse", F_draw_ellipse},
    {"draw_ellipse_color", F_draw_ellipse_color},
    {"draw_arrow", F_draw_arrow},
    {"draw_button", F_draw_button},
    {"draw_healthbar", F_draw_healthbar},
    {"draw_path", F_draw_path},
    {"draw_primitive_begin", F_draw_primitive_begin},
    {"draw_primitive_begin_texture", F_draw_primitive_begin_texture},
    {"draw_vertex", F_draw_vertex},
    {"draw_vertex_color", F_draw_vertex_color},
    {"draw_vertex_texture", F_draw_vertex_texture},
    {"draw_vertex_texture_color", F_draw_vertex_texture_color},
    {"draw_primitive_end", F_draw_primitive_end},
    {"draw_sprite", F_plain<kSpr>},
    {"draw_sprite_ext", F_ext<kSpr>},
    {"draw_sprite_stretched", F_stretched<kSpr, false>},
    {"draw_sprite_stretched_ext", F_stretched<kSpr, true>},
    {"draw_sprite_part", F_part<kSpr, false>},
    {"draw_sprite_part_ext", F_part<kSpr, true>},
    {"draw_sprite_general", F_general<kSpr>},
    {"draw_sprite_tiled", F_tiled<kSpr, false>},
    {"draw_sprite_tiled_ext", F_tiled<kSpr, true>},
    {"draw_background", F_plain<kBack>},
    {"draw_background_ext", F_ext<kBack>},
    {"draw_background_stretched", F_stretched<kBack, false>},
    {"draw_background_stretched_ext", F_stretched<kBack, true>},
    {"draw_background_part", F_part<kBack, false>},
    {"draw_background_part_ext", F_part<kBack, true>},
    {"draw_background_general", F_general<kBack>},
    {"draw_background_tiled", F_tiled<kBack, false>},
    {"draw_background_tiled_ext", F_tiled<kBack, true>},
    {"draw_surface", F_plain<kSurf>},
    {"draw_surface_ext", F_ext<kSurf>},
    {"draw_surface_stretched", F_stretched<kSurf, false>},
    {"draw_surface_stretched_ext", F_stretched<kSurf, true>},
    {"draw_surface_part", F_part<kSurf, false>},
    {"draw_surface_part_ext", F_part<kSurf, true>},
    {"draw_surface_general", F_general<kSurf>},
    {"draw_surface_tiled", F_tiled<kSurf, false>},
    {"draw_surface_tiled_ext", F_tiled<kSurf, true>},
};

} // namespace

std::span<const RFunctionImpl> DrawFunctions() {
    // The span views a table with static storage, so it stays valid for the whole run.
    return kDrawFunctions;
}

} // namespace quarrow
