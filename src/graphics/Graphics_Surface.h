// Surfaces: off-screen drawing targets of the game's choosing. Each is a render-target
// texture of the texture table that drawing can be sent to and that can then be drawn like a
// background, copied, read back or saved. Render targets do not survive a device reset, so
// a reset frees them all.
#pragma once

#include "data/BM32_Bitmap.h"
#include "platform/Device.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

struct RSurface {
    int32_t texture = -1;
    int32_t width = 0, height = 0;
    bool exists = false;
};

struct RSurfaceState {
    // An id is an index; a new surface takes the first free slot.
    std::vector<RSurface> table;
    // The surface drawing goes to; -1 for the back buffer.
    int32_t target = -1;
    // The device's render target from before a surface became the target.
    std::optional<platform::TextureHandle> saved;
};
// The current display state's (Graphics_State.h).
RSurfaceState& Surfaces();

// A new surface of w x h; -1 when the device refuses the texture (or there is none).
int32_t Surface_Create(int32_t width, int32_t height);
// Resets the target first when it is this surface; nothing for a missing one.
void Surface_Free(int32_t id);
// Every surface, as before a device reset.
void Surface_FreeAll();
bool Surface_Exists(int32_t id);
const RSurface* Surface_Get(int32_t id);

// Drawing goes to the surface, with the viewport and 2D projection of its size; true when it
// is the target (also when it already was).
bool Surface_SetTarget(int32_t id);
// Drawing goes back to the render target from before, with the viewport and projection of
// the whole drawing region (not those of a view); false when no surface was the target.
bool Surface_ResetTarget();

// The rectangle, with x and y raised to 0 and the size cut to the surface, as an image with
// the surface's alpha; none when the surface is missing or the rectangle empty.
std::optional<TBitmap32> Surface_GrabImage(int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height);
// Writes the grabbed rectangle to `hostPath`: a PNG keeping the alpha (an image whose alpha
// is 0 everywhere is made opaque) when the extension is ".png" in any case, a BMP otherwise.
bool Surface_Save(int32_t id, const std::string& hostPath, int32_t x, int32_t y, int32_t width,
                  int32_t height);
// Copies the part (xs, ys, ws, hs) of `source` to (x, y) of `dest`, clipped against both:
// a part starting left of or above the source moves the destination along, a destination
// left of or above the surface cuts the part. False when either surface is missing or
// nothing is left to copy.
bool Surface_Copy(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t xs, int32_t ys,
                  int32_t ws, int32_t hs);

} // namespace quarrow
