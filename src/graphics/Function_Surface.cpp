// The surface functions of the scripts (the drawing of surfaces is with the other textured
// drawing, in Function_Graphics.cpp) and the definition of room transitions.
#include "data/Game_Path.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Transition.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"

namespace quarrow {

namespace {

// The surface of argument i; a missing one is reported.
const RSurface* Existing(const RValue* a, int i) {
    // Handlers that must report a missing surface use this; the size and texture getters below
    // answer -1 without reporting.
    const RSurface* s = Surface_Get(ArgInt(a, i));
    if (!s) ReportRuntimeError("Trying to use non-existing surface.", false);
    return s;
}

void F_surface_create(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Surface_Create(ArgInt(a, 0), ArgInt(a, 1)));
}

void F_surface_free(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Surface_Free(ArgInt(a, 0));
}

void F_surface_exists(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Surface_Exists(ArgInt(a, 0)));
}

void F_surface_get_width(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    const RSurface* s = Surface_Get(ArgInt(a, 0));
    // A missing surface gives -1 for width, height and texture alike.
    result.SetReal(s ? s->width : -1);
}

void F_surface_get_height(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    const RSurface* s = Surface_Get(ArgInt(a, 0));
    result.SetReal(s ? s->height : -1);
}

void F_surface_get_texture(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    const RSurface* s = Surface_Get(ArgInt(a, 0));
    result.SetReal(s ? s->texture : -1);
}

void F_surface_set_target(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Setting and resetting the target return whatever Surface_SetTarget and Surface_ResetTarget
    // give.
    result.SetReal(Surface_SetTarget(ArgInt(a, 0)));
}

void F_surface_reset_target(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result.SetReal(Surface_ResetTarget());
}

void F_surface_getpixel(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // The existence check comes first, so a missing surface reports an error and leaves the result
    // untouched.
    if (!Existing(a, 0)) return;
    const std::optional<TBitmap32> pixel =
        Surface_GrabImage(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), 1, 1);
    // The grab is one pixel by one at (argument 1, argument 2). If it yields nothing, the result
    // stays untouched; otherwise the pixel is converted with Draw_WordColour.
    if (pixel) result.SetReal(Draw_WordColour(pixel->pixels[0]));
}

// The part (x, y, w, h) of the surface of argument 0 under the file name of argument 1.
void Save(const RValue* a, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The checks run in order, missing surface and then empty file name, and each reports its own
    // error. A name that GameHostPath cannot map leaves nothing saved and reports nothing here.
    if (!Existing(a, 0)) return;
    if (a[1].Str().empty()) {
        ReportRuntimeError("Trying to save surface to empty image file name.", false);
        return;
    }
    if (const std::optional<std::string> path = GameHostPath(a[1].Str()))
        Surface_Save(ArgInt(a, 0), *path, x, y, w, h);
}

void F_surface_save(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const RSurface* s = Surface_Get(ArgInt(a, 0));
    // The whole surface is the rectangle from (0, 0) to its width and height. A missing surface
    // gives zeros, and Save then reports it.
    Save(a, 0, 0, s ? s->width : 0, s ? s->height : 0);
}

void F_surface_save_part(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Save(a, ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4), ArgInt(a, 5));
}

void F_surface_copy(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 0 is the destination, drawn at (argument 1, argument 2), and argument 3 is the
    // source. The destination is checked first, so when both are missing only one error is
    // reported.
    if (!Existing(a, 0)) return;
    const RSurface* source = Existing(a, 3);
    if (!source) return;
    Surface_Copy(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), 0, 0, source->width,
                 source->height);
}

void F_surface_copy_part(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (!Existing(a, 0) || !Existing(a, 3)) return;
    // The source rectangle comes from arguments 4 to 7; the short-circuiting || reports at most
    // one missing surface.
    Surface_Copy(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4), ArgInt(a, 5),
                 ArgInt(a, 6), ArgInt(a, 7));
}

void F_transition_define(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // The name is copied into a std::string before it goes to Transition_Define.
    result.SetReal(Transition_Define(ArgInt(a, 0), std::string(a[1].Str())));
}

void F_transition_exists(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Transition_Exists(ArgInt(a, 0)));
}

constexpr RFunctionImpl kSurfaceFunctions[] = {
    {"surface_create", F_surface_create},         {"surface_free", F_surface_free},
    {"surface_exists", F_surface_exists},         {"surface_get_width", F_surface_get_width},
    {"surface_get_height", F_surface_get_height}, {"surface_get_texture", F_surface_get_texture},
    {"surface_set_target", F_surface_set_target}, {"surface_reset_target", F_surface_reset_target},
    {"surface_getpixel", F_surface_getpixel},     {"surface_save", F_surface_save},
    {"surface_save_part", F_surface_save_part},   {"surface_copy", F_surface_copy},
    {"surface_copy_part", F_surface_copy_part},
};

constexpr RFunctionImpl kTransitionFunctions[] = {
    {"transition_define", F_transition_define},
    {"transition_exists", F_transition_exists},
};

} // namespace

std::span<const RFunctionImpl> SurfaceFunctions() {
    return kSurfaceFunctions;
}

std::span<const RFunctionImpl> TransitionFunctions() {
    return kTransitionFunctions;
}

} // namespace quarrow
