#include "graphics/Graphics_Transition.h"

#include "data/Support_Real.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Surface.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Script_Main.h"
#include "world/Instance_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

// A part of a surface at (x, y), white with the given alpha, scaled and turned about (x, y).
struct RSurfacePart {
    double left = 0, top = 0, width = 0, height = 0;
    double x = 0, y = 0;
    double scale = 1, angle = 0, alpha = 1;
};

void DrawPart(int32_t surface, const RSurfacePart& p) {
    const RSurface* s = Surface_Get(surface);
    if (!s) return;
    RQuad q;
    q.texture = s->texture;
    q.left = p.left;
    q.top = p.top;
    q.width = p.width;
    q.height = p.height;
    q.x = p.x;
    q.y = p.y;
    q.xscale = q.yscale = p.scale;
    q.angle = p.angle;
    const uint32_t word = Draw_ColorWord(0xFFFFFF, p.alpha);
    for (uint32_t& c : q.colors) c = word;
    Draw_Quad(q);
}

void DrawWhole(int32_t surface, double x, double y, double alpha = 1) {
    if (const RSurface* s = Surface_Get(surface))
        DrawPart(surface,
                 RSurfacePart{0, 0, double(s->width), double(s->height), x, y, 1, 0, alpha});
}

int32_t Nearest(double v) {
    return RoundToInt32(v);
}

// Kinds 1 to 4: the old image, and the new one uncovered from a side.
void CreateFromSide(int32_t kind, int32_t from, int32_t to, double w, double h, double f) {
    DrawWhole(from, 0, 0);
    const double nw = Nearest(w * f), nh = Nearest(h * f);
    switch (kind) {
    case 1:
        DrawPart(to, RSurfacePart{0, 0, nw, h, 0, 0});
        break;
    case 2:
        DrawPart(to, RSurfacePart{w - nw, 0, nw, h, w - nw, 0});
        break;
    case 3:
        DrawPart(to, RSurfacePart{0, 0, w, nh, 0, 0});
        break;
    default:
        DrawPart(to, RSurfacePart{0, h - nh, w, nh, 0, h - nh});
        break;
    }
}

// Kinds 10 to 13: every other strip of the new image appears, one a step, during the first
// half; the rest slides in from the side during the second.
void Interlaced(int32_t kind, int32_t from, int32_t to, double w, double h, int32_t steps,
                double f) {
    const int32_t s = std::max(1, steps);
    const int32_t c = Nearest(s * f);
    const int32_t half = s / 2;
    if (c == s) {
        DrawWhole(to, 0, 0);
        return;
    }
    const bool horizontal = kind == 10 || kind == 11;
    const int32_t direction = (kind == 10 || kind == 12) ? 1 : -1;
    if (c <= half)
        DrawWhole(from, 0, 0);
    else
        CreateFromSide(kind - 9, from, to, w, h, double(c - half) / half);
    for (int32_t i = 0; i <= half; ++i) {
        if (!(direction == 1 ? i <= c : i >= half - c)) continue;
        if (horizontal) {
            const double left = Nearest(2.0 * i * w / s);
            DrawPart(to, RSurfacePart{left, 0, double(Nearest(w / s)), h, left, 0});
        } else {
            const double top = Nearest(2.0 * i * h / s);
            DrawPart(to, RSurfacePart{0, top, w, double(Nearest(h / s)), 0, top});
        }
    }
}

void BuiltIn(int32_t kind, int32_t from, int32_t to, double w, double h, int32_t steps, double f) {
    const double nw = Nearest(w * f), nh = Nearest(h * f);
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
        CreateFromSide(kind, from, to, w, h, f);
        break;
    case 5: {
        DrawWhole(from, 0, 0);
        const double x = Nearest((w - w * f) / 2), y = Nearest((h - h * f) / 2);
        DrawPart(to, RSurfacePart{x, y, nw, nh, x, y});
        break;
    }
    case 6:
    case 7:
    case 8:
    case 9:
        DrawWhole(from, 0, 0);
        DrawWhole(to,
                  kind == 6   ? nw - w
                  : kind == 7 ? w - nw
                              : 0,
                  kind == 8   ? nh - h
                  : kind == 9 ? h - nh
                              : 0);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
        Interlaced(kind, from, to, w, h, steps, f);
        break;
    case 14:
        DrawWhole(from, nw, 0);
        DrawWhole(to, nw - w, 0);
        break;
    case 15:
        DrawWhole(from, -nw, 0);
        DrawWhole(to, w - nw, 0);
        break;
    case 16:
        DrawWhole(from, 0, nh);
        DrawWhole(to, 0, nh - h);
        break;
    case 17:
        DrawWhole(from, 0, -nh);
        DrawWhole(to, 0, h - nh);
        break;
    case 18:
    case 19: {
        DrawWhole(from, 0, 0);
        const double a = (kind == 18 ? 2 : -2) * M_PI * std::sqrt(f);
        // Scaled by f and turned by a about its corner, the image keeps its centre at the
        // centre of the region.
        const double x = w / 2 - f * w * std::cos(a) / 2 - f * h * std::sin(a) / 2;
        const double y = h / 2 - f * h * std::cos(a) / 2 + f * w * std::sin(a) / 2;
        DrawPart(to, RSurfacePart{0, 0, w, h, x, y, f, a * 180 / M_PI, 1});
        break;
    }
    case 20:
        DrawWhole(from, 0, 0);
        DrawWhole(to, 0, 0, f);
        break;
    case 21:
        Draw_Clear(0xFF000000u);
        if (f > 0.5)
            DrawWhole(to, 0, 0, (f - 0.5) * 2);
        else
            DrawWhole(from, 0, 0, 1 - 2 * f);
        break;
    default:
        break;
    }
}

// A defined transition: the script or extension function with (old, new, w, h, f), self and
// other a temporary instance. Its errors are reported and the transition goes on.
void Custom(const RCustomTransition& c, int32_t from, int32_t to, int32_t w, int32_t h, double f) {
    if (c.function < kFirstScriptFunction) return;
    CInstance temporary;
    temporary.Create(0, 0, 0, 0);
    RValue args[kMaxArguments];
    const double values[] = {double(from), double(to), double(w), double(h), f};
    for (int i = 0; i < 5; ++i) args[i].SetReal(values[i]);
    RValue result;
    ClearRecorded();
    bool ok = false;
    if (c.function >= kFirstExtensionFunction) {
        const RExtensionHooks& ext = ExtensionHooks();
        ok = ext.call && ext.call(c.function - kFirstExtensionFunction, &temporary, &temporary, 5,
                                  args, result);
    } else {
        ok = CallScript(c.function - kFirstScriptFunction, &temporary, &temporary, args, 5, result);
    }
    if (!ok) {
        const std::string why =
            ErrorRecorded() ? LastCodeError() : "Unknown function or script: " + c.name;
        ShowError("ERROR in transition function " + c.name + "\r" + why, false);
    }
    ClearRecorded();
}

void Present() {
    if (const std::function<void()>& present = Transitions().present)
        present();
    else
        Display_PresentFrame();
}

// Frees what an earlier prepare left when no perform took it (a room start that did not
// draw), so that its surfaces neither leak nor keep the drawing.
void DropPrepared() {
    RTransitionState& t = Transitions();
    if (Surfaces().target >= 0 &&
        (Surfaces().target == t.oldSurface || Surfaces().target == t.newSurface))
        Surface_ResetTarget();
    Surface_Free(t.oldSurface);
    Surface_Free(t.newSurface);
    t.oldSurface = t.newSurface = -1;
}

} // namespace

RTransitionState& Transitions() {
    return Graphics().transitions;
}

bool Transition_Define(int32_t kind, const std::string& name) {
    if (kind < 1 || kind >= kMaxTransitionKind) return false;
    // Scripts first, then extension functions, then built-in functions.
    const int32_t function = FindFunction(name);
    if (function < 0) return false;
    Transitions().custom[kind] = RCustomTransition{function, name};
    return true;
}

bool Transition_Exists(int32_t kind) {
    return (kind >= 1 && kind <= kBuiltInTransitions) || Transitions().custom.count(kind) > 0;
}

void Transition_Prepare(int32_t kind) {
    RTransitionState& t = Transitions();
    DropPrepared();
    t.kind = kind;
    RWorld& world = World();
    // A transition only shows at a room start that draws; at the game's end there is none.
    if (!Transition_Exists(kind) || !Display().device || !world.automaticDraw ||
        world.pendingChange == kChangeEndGame || world.pendingChange == kChangeAbort)
        return;
    const RDisplay& d = Display();
    const int32_t from = Surface_Create(d.renderWidth, d.renderHeight);
    if (from < 0 || !Surface_SetTarget(from)) {
        Surface_Free(from);
        return;
    }
    // Draw events do not run while a room change is pending.
    const int32_t pending = world.pendingChange;
    world.pendingChange = kChangeNone;
    if (world.hooks.drawRoom) world.hooks.drawRoom();
    world.pendingChange = pending;
    const int32_t to = Surface_Create(d.renderWidth, d.renderHeight);
    if (to < 0 || !Surface_SetTarget(to)) {
        Surface_ResetTarget();
        Surface_Free(from);
        Surface_Free(to);
        return;
    }
    t.oldSurface = from;
    t.newSurface = to;
}

void Transition_Perform() {
    RTransitionState& t = Transitions();
    const int32_t from = t.oldSurface, to = t.newSurface;
    if (!Surface_Exists(from) || !Surface_Exists(to)) {
        // Not prepared, or its surfaces were lost (a device reset).
        DropPrepared();
        Present();
        Display_BeginScene();
        return;
    }
    Surface_ResetTarget();
    const RDisplay& d = Display();
    const int32_t steps = std::max(1, World().transitionSteps);
    for (int32_t count = 0; count <= steps; ++count) {
        Display_BeginScene();
        Transition_DrawFrame(t.kind, from, to, steps, double(count) / steps);
        if (d.waitVerticalBlank) d.waitVerticalBlank();
        Present();
    }
    DropPrepared();
    Display_BeginScene();
}

void Transition_DrawFrame(int32_t kind, int32_t from, int32_t to, int32_t steps, double f) {
    const RDisplay& d = Display();
    const auto it = Transitions().custom.find(kind);
    if (it != Transitions().custom.end()) {
        // Copied: the script may define transitions itself.
        const RCustomTransition c = it->second;
        Custom(c, from, to, d.renderWidth, d.renderHeight, f);
        return;
    }
    BuiltIn(kind, from, to, d.renderWidth, d.renderHeight, steps, f);
}

} // namespace quarrow
