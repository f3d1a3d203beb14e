// The library actions that draw, set the drawing colour and font, switch full screen and
// save the screen.
#include "graphics/Function_Graphics.h"

#include "data/BM32_Color.h"
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quarrow {

namespace {

// Coordinates moved by the caller's position when the action is relative.
double RelX(const CInstance* self, const RValue* a, int i) {
    // Example: with relative actions on and the caller at x 100, an argument of 5 gives 105. With
    // no caller the argument is used as it is.
    return ArgReal(a, i) + (ArgumentRelative() && self ? self->x : 0);
}
double RelY(const CInstance* self, const RValue* a, int i) {
    return ArgReal(a, i) + (ArgumentRelative() && self ? self->y : 0);
}

uint32_t Current() {
    return DrawState().colorWord;
}

// A colour argument with the drawing alpha.
uint32_t Word(const RValue* a, int i) {
    // Unlike the 3D functions, the alpha here comes from the drawing state, not from an argument.
    return Draw_ColorWord(ArgColour(a, i), DrawState().alpha);
}

std::string Text(const RValue& v) {
    // Non-strings are turned into text through RealToText, so numbers can serve as captions.
    return v.IsString() ? std::string(v.Str()) : RealToText(v.Real());
}

void DrawText(double x, double y, std::string_view text) {
    const RTextState& state = TextState();
    RTextPaint paint;
    paint.color = Current();
    // Every text action here passes the same two -1 values. The alignment comes from the text
    // state and the colour from the current drawing colour.
    Text_Draw(Text_Font(), x, y, text, -1, -1, state.halign, state.valign, paint);
}

// A string as it is, a whole real as a whole number, any other with two decimals.
std::string FormatValue(const RValue& v) {
    if (v.IsString()) return std::string(v.Str());
    const double x = v.Real();
    std::string out;
    int digits = 0;
    // Examples: 3.0 gives "3", and 2.5 goes to FormatFixed with 2 decimals. The 9e18 bound keeps
    // the int64 conversion in range, and larger whole values go to FormatFixed with no decimals.
    if (x == std::nearbyint(x)) {
        if (std::fabs(x) < 9.0e18) return std::to_string(int64_t(x));
        if (FormatFixed(x, 0, 17, out, digits)) return out;
    } else if (FormatFixed(x, 2, 10, out, digits)) {
        return out;
    }
    return RealToText(x); // infinities and not a number
}

// ---- score, lives and health ----

void F_action_draw_score(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    // The number is appended right after the caption, with no separator.
    DrawText(RelX(self, a, 0), RelY(self, a, 1), Text(a[2]) + std::to_string(World().score));
}

void F_action_draw_life(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    DrawText(RelX(self, a, 0), RelY(self, a, 1), Text(a[2]) + std::to_string(World().lives));
}

void F_action_draw_life_images(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const CSprite* sprite = GameSprite(ArgInt(a, 2));
    if (!sprite || sprite->textures.empty()) return;
    const double x = RelX(self, a, 0), y = RelY(self, a, 1);
    // As many as a tiled drawing makes at most.
    const int64_t n = std::min<int64_t>(World().lives, kMaxTiledCopies);
    for (int64_t i = 0; i < n; ++i) {
        RQuad q;
        // A texture that cannot give a quad stops the whole row, not just one copy.
        if (!Draw_WholeQuad(sprite->textures[0], q)) return;
        // Copies sit side by side, each one sprite width further right, all using the sprite's
        // origin.
        q.x = x + double(i) * sprite->Width();
        q.y = y;
        q.originX = sprite->xOrigin;
        q.originY = sprite->yOrigin;
        Draw_Quad(q);
    }
}

// The colours of the health bar actions: the back by index 1 .. 16 (0 has none), the bar by
// index, running through three colours as the amount grows for 0 and 1.
constexpr int32_t kBackColours[17] = {0,     0,     8421504,  12632256, 16777215, 128,
                                      32768, 32896, 8388608,  8388736,  8421376,  255,
                                      65280, 65535, 16711680, 16711935, 16776960};
constexpr int32_t kBarColours[18] = {255, 0,     0,     8421504,  12632256, 16777215,
                                     128, 32768, 32896, 8388608,  8388736,  8421376,
                                     255, 65280, 65535, 16711680, 16711935, 16776960};

int32_t BarColour(int32_t index, double amount) {
    amount = amount > 100.0 ? 100.0 : (amount >= 0.0 ? amount : 0.0);
    // The amount has been clamped to 0..100. For index 0 or 1 the colour runs from low to mid over
    // 0..50 and from mid to high over 50..100. For example, 75 gives MergeColor(mid, high, 0.5),
    // and exactly 50 gives MergeColor(low, mid, 1). Entries 0 and 1 of kBarColours are never
    // reached.
    if (index == 0 || index == 1) {
        const uint32_t low = index == 0 ? 255u : 0u, mid = index == 0 ? 65535u : 8421504u,
                       high = index == 0 ? 65280u : 16777215u;
        return amount > 50 ? MergeColor(mid, high, (amount - 50) / 50)
                           : MergeColor(low, mid, amount / 50);
    }
    // Indices without a colour draw black.
    return index >= 0 && index < 18 ? kBarColours[index] : 0;
}

void F_action_draw_health(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    RHealthBar bar;
    bar.x1 = RelX(self, a, 0);
    bar.y1 = RelY(self, a, 1);
    bar.x2 = RelX(self, a, 2);
    bar.y2 = RelY(self, a, 3);
    bar.amount = World().health;
    const int32_t back = ArgInt(a, 4);
    // A back index of 0 or below draws no back. An index of 17 or more shows a back of colour 0,
    // because the table has entries only for 0 to 16.
    bar.showBack = back >= 1;
    bar.backColour = back >= 1 && back < 17 ? kBackColours[back] : 0;
    // One colour at both ends: the bar takes exactly the colour of its amount.
    bar.minColour = bar.maxColour = BarColour(ArgInt(a, 5), bar.amount);
    bar.direction = 0;
    bar.showBorder = true;
    Draw_HealthBar(bar);
}

// ---- sprites, backgrounds and text ----

void F_action_draw_sprite(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const CSprite* sprite = GameSprite(ArgInt(a, 0));
    if (!sprite) {
        ReportRuntimeError("Trying to draw a non-existing sprite.", false);
        return;
    }
    double sub = ArgReal(a, 3);
    // A negative subimage with a caller uses the caller's image_index.
    if (sub < 0 && self) sub = self->image_index;
    const double whole = std::floor(sub);
    // The subimage is floored, so 2.7 gives 2. An infinite, not-a-number or out-of-range value
    // becomes 0, which keeps the int64 conversion defined. Draw_Subimage then maps the index onto
    // the sprite's image count.
    const int64_t index = std::isfinite(whole) && std::fabs(whole) < 9.0e18 ? int64_t(whole) : 0;
    const int32_t k = Draw_Subimage(index, sprite->ImageCount());
    // A result outside the loaded textures draws nothing.
    if (k < 0 || size_t(k) >= sprite->textures.size()) return;
    RQuad q;
    if (!Draw_WholeQuad(sprite->textures[size_t(k)], q)) return;
    q.x = RelX(self, a, 1);
    q.y = RelY(self, a, 2);
    q.originX = sprite->xOrigin;
    q.originY = sprite->yOrigin;
    Draw_Quad(q);
}

void F_action_draw_background(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const CBackground* back = GameBackground(ArgInt(a, 0));
    if (!back) {
        ReportRuntimeError("Trying to draw a non-existing background.", false);
        return;
    }
    const double x = RelX(self, a, 1), y = RelY(self, a, 2);
    // Tiled drawing covers the room's width and height starting from the given point. Without a
    // room nothing is drawn.
    if (ArgFlag(a, 3)) {
        const CRunRoom* room = World().room;
        if (!room) return;
        RTiled t;
        t.texture = back->texture;
        t.x = x;
        t.y = y;
        t.width = room->width;
        t.height = room->height;
        Draw_Tiled(t);
        return;
    }
    RQuad q;
    if (!Draw_WholeQuad(back->texture, q)) return;
    q.x = x;
    q.y = y;
    Draw_Quad(q);
}

void F_action_draw_text(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    DrawText(RelX(self, a, 1), RelY(self, a, 2), Text(a[0]));
}

void F_action_draw_text_transformed(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RTextState& state = TextState();
    RTextPaint paint;
    paint.color = Current();
    // Arguments 3 to 5 are passed on as reals.
    Text_DrawTransformed(Text_Font(), RelX(self, a, 1), RelY(self, a, 2), Text(a[0]), -1, -1,
                         ArgReal(a, 3), ArgReal(a, 4), ArgReal(a, 5), state.halign, state.valign,
                         paint);
}

void F_action_draw_variable(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    DrawText(RelX(self, a, 1), RelY(self, a, 2), FormatValue(a[0]));
}

// ---- shapes ----

// Both corners (x1, y1) and (x2, y2) from a[0] on, relative when asked.
struct RCorners {
    double x1, y1, x2, y2;
};
RCorners Corners(const CInstance* self, const RValue* a) {
    return RCorners{RelX(self, a, 0), RelY(self, a, 1), RelX(self, a, 2), RelY(self, a, 3)};
}

void F_action_draw_rectangle(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RCorners c = Corners(self, a);
    const uint32_t w = Current();
    // Argument 4 is passed negated as the last parameter, and one colour word fills all four
    // corners.
    Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, {w, w, w, w}, !ArgFlag(a, 4));
}

void F_action_draw_ellipse(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RCorners c = Corners(self, a);
    Draw_Ellipse(c.x1, c.y1, c.x2, c.y2, Current(), Current(), !ArgFlag(a, 4));
}

void F_action_draw_gradient_hor(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RCorners c = Corners(self, a);
    const uint32_t left = Word(a, 4), right = Word(a, 5);
    // Corners 1 and 4 take the first colour and corners 2 and 3 the second. The vertical form
    // instead pairs corners 1 and 2, then 3 and 4.
    Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, {left, right, right, left}, false);
}

void F_action_draw_gradient_vert(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RCorners c = Corners(self, a);
    const uint32_t top = Word(a, 4), bottom = Word(a, 5);
    Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, {top, top, bottom, bottom}, false);
}

void F_action_draw_ellipse_gradient(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RCorners c = Corners(self, a);
    Draw_Ellipse(c.x1, c.y1, c.x2, c.y2, Word(a, 4), Word(a, 5), false);
}

void F_action_draw_line(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RCorners c = Corners(self, a);
    Draw_Line(c.x1, c.y1, c.x2, c.y2, Current(), Current());
}

void F_action_draw_arrow(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const RCorners c = Corners(self, a);
    Draw_Arrow(c.x1, c.y1, c.x2, c.y2, ArgReal(a, 4));
}

// ---- state, window and screen ----

void F_action_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw_SetColor(ArgColour(a, 0));
}

void F_action_font(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Text_SetFont(ArgInt(a, 0));
    // Only the font and the horizontal alignment are set, and the vertical alignment is left as it
    // was.
    Text_SetHAlign(ArgInt(a, 1));
}

// 1 windowed, 2 full screen, anything else switches.
void F_action_fullscreen(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t how = ArgInt(a, 0);
    Window_SetFullscreen(how == 1 ? false : how == 2 ? true : !WindowState().fullscreen);
}

void F_action_snapshot(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The whole render area from 0,0 is handed to SaveScreen together with argument 0.
    SaveScreen(a[0], 0, 0, Display().renderWidth, Display().renderHeight);
}

// The entries are kept in alphabetical order by name, and ActionDrawFunctions exposes the array
// unchanged.
const RFunctionImpl kFunctions[] = {
    {"action_color", F_action_color},
    {"action_draw_arrow", F_action_draw_arrow},
    {"action_draw_background", F_action_draw_background},
    {"action_draw_ellipse", F_action_draw_ellipse},
    {"action_draw_ellipse_gradient", F_action_draw_ellipse_gradient},
    {"action_draw_gradient_hor", F_action_draw_gradient_hor},
    {"action_draw_gradient_vert", F_action_draw_gradient_vert},
    {"action_draw_health", F_action_draw_health},
    {"action_draw_life", F_action_draw_life},
    {"action_draw_life_images", F_action_draw_life_images},
    {"action_draw_line", F_action_draw_line},
    {"action_draw_rectangle", F_action_draw_rectangle},
    {"action_draw_score", F_action_draw_score},
    {"action_draw_sprite", F_action_draw_sprite},
    {"action_draw_text", F_action_draw_text},
    {"action_draw_text_transformed", F_action_draw_text_transformed},
    {"action_draw_variable", F_action_draw_variable},
    {"action_font", F_action_font},
    {"action_fullscreen", F_action_fullscreen},
    {"action_snapshot", F_action_snapshot},
};

} // namespace

std::span<const RFunctionImpl> ActionDrawFunctions() {
    return kFunctions;
}

} // namespace quarrow
