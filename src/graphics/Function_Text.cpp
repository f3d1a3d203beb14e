/*
 * Script functions set the font and alignment, measure strings, and draw text either in the
 * current draw colour or in a four-colour gradient with alpha. Draw and DrawTransformed read the
 * current font and alignment state on every call. They pass -1 for separation and wrapping width
 * unless an ext variant supplies them. Because ext variants put separation and width at arguments
 * 3 and 4, every later argument index moves up by two, so the transform values and colours start
 * later.
 */
#include "graphics/Function_Graphics.h"

#include "data/Support_Real.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"
#include "world/Run_Global.h"

namespace quarrow {

namespace {

// A text argument; a real is written as `string` writes it (2.5 as 2.50, 3 as 3).
std::string Text(const RValue* a, int i) {
    return a[i].IsString() ? std::string(a[i].Str()) : RealToText(a[i].Real());
}

RTextPaint Plain() {
    RTextPaint paint;
    // The colour is the draw colour at the moment of the call, so a later colour change does not
    // affect this paint.
    paint.color = DrawState().colorWord;
    return paint;
}

// Colours c1 .. c4 and the alpha from argument `i` on.
RTextPaint Gradient(const RValue* a, int i) {
    RTextPaint paint;
    paint.gradient = true;
    paint.c1 = ArgColour(a, i);
    paint.c2 = ArgColour(a, i + 1);
    paint.c3 = ArgColour(a, i + 2);
    paint.c4 = ArgColour(a, i + 3);
    paint.alpha = ArgReal(a, i + 4);
    return paint;
}

// Plain text at a[0], a[1] of a[2]; with `ext` separation a[3] and wrapping width a[4].
void Draw(const RValue* a, bool ext, const RTextPaint& paint) {
    const RTextState& state = TextState();
    // Separation and width are -1 unless ext is set; alignment comes from the current text state.
    Text_Draw(Text_Font(), ArgReal(a, 0), ArgReal(a, 1), Text(a, 2), ext ? ArgInt(a, 3) : -1,
              ext ? ArgInt(a, 4) : -1, state.halign, state.valign, paint);
}

// The same scaled and turned by the three arguments from `i` on.
void DrawTransformed(const RValue* a, bool ext, int i, const RTextPaint& paint) {
    const RTextState& state = TextState();
    // i is 3 for plain text and 5 for ext, because ext puts separation and width in front of the
    // three transform values.
    Text_DrawTransformed(Text_Font(), ArgReal(a, 0), ArgReal(a, 1), Text(a, 2),
                         ext ? ArgInt(a, 3) : -1, ext ? ArgInt(a, 4) : -1, ArgReal(a, i),
                         ArgReal(a, i + 1), ArgReal(a, i + 2), state.halign, state.valign, paint);
}

// ---- state and measuring ----

void F_draw_set_font(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Text_SetFont(ArgInt(a, 0));
}
void F_draw_set_halign(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Text_SetHAlign(ArgInt(a, 0));
}
void F_draw_set_valign(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Text_SetVAlign(ArgInt(a, 0));
}
void F_string_width(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // Passing -1 as the width measures without any wrapping width.
    r.SetReal(Text_Width(Text_Font(), Text(a, 0), -1));
}
void F_string_height(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Text_Height(Text_Font(), Text(a, 0), -1, -1));
}
void F_string_width_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The width variant reads the wrapping width from argument 2 and skips the separation at
    // argument 1; the height variant reads both.
    r.SetReal(Text_Width(Text_Font(), Text(a, 0), ArgInt(a, 2)));
}
void F_string_height_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Text_Height(Text_Font(), Text(a, 0), ArgInt(a, 1), ArgInt(a, 2)));
}

// ---- drawing ----

void F_draw_text(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw(a, false, Plain());
}
void F_draw_text_ext(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw(a, true, Plain());
}
void F_draw_text_transformed(CInstance*, CInstance*, int, RValue&, RValue* a) {
    DrawTransformed(a, false, 3, Plain());
}
void F_draw_text_ext_transformed(CInstance*, CInstance*, int, RValue&, RValue* a) {
    DrawTransformed(a, true, 5, Plain());
}
void F_draw_text_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw(a, false, Gradient(a, 3));
}
void F_draw_text_ext_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Draw(a, true, Gradient(a, 5));
}
void F_draw_text_transformed_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    DrawTransformed(a, false, 3, Gradient(a, 6));
}
void F_draw_text_ext_transformed_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // For example, this reads x, y, text, separation and width at 0 to 4, the transform values at
    // 5 to 7, colours at 8 to 11 and alpha at 12.
    DrawTransformed(a, true, 5, Gradient(a, 8));
}

const RFunctionImpl kFunctions[] = {
    {"draw_set_font", F_draw_set_font},
    {"draw_set_halign", F_draw_set_halign},
    {"draw_set_valign", F_draw_set_valign},
    {"draw_text", F_draw_text},
    {"draw_text_color", F_draw_text_color},
    {"draw_text_ext", F_draw_text_ext},
    {"draw_text_ext_color", F_draw_text_ext_color},
    {"draw_text_ext_transformed", F_draw_text_ext_transformed},
    {"draw_text_ext_transformed_color", F_draw_text_ext_transformed_color},
    {"draw_text_transformed", F_draw_text_transformed},
    {"draw_text_transformed_color", F_draw_text_transformed_color},
    {"string_height", F_string_height},
    {"string_height_ext", F_string_height_ext},
    {"string_width", F_string_width},
    {"string_width_ext", F_string_width_ext},
};

} // namespace

// The span views a namespace-scope array with static storage, so it stays valid for the whole run.
std::span<const RFunctionImpl> TextFunctions() {
    return kFunctions;
}

} // namespace quarrow
