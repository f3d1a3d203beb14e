/*
 * Keeps a table of surfaces in the current display state, each a render-target texture from the
 * texture table, and switches drawing between a surface and the render target saved before. Ids
 * are table indices and are reused after a free. Surface_SetTarget saves the device's target and
 * Surface_ResetTarget restores it with the full render viewport and projection. Freeing resets the
 * target first, so the device does not keep drawing into a freed texture. Grab, save and copy clip
 * their rectangles to the surfaces and read or copy through the device.
 */
#include "graphics/Graphics_Surface.h"

#include "data/BM32_PNG.h"
#include "graphics/BM32_File.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_State.h"
#include "platform/Image_BMP.h"
#include "platform/Support_File.h"

#include <algorithm>

namespace quarrow {

using platform::Device;

RSurfaceState& Surfaces() {
    return Graphics().surfaces;
}

bool Surface_Exists(int32_t id) {
    const std::vector<RSurface>& t = Surfaces().table;
    // The id is checked to be non-negative before the size_t cast, so negative ids are simply
    // false.
    return id >= 0 && size_t(id) < t.size() && t[size_t(id)].exists;
}

const RSurface* Surface_Get(int32_t id) {
    return Surface_Exists(id) ? &Surfaces().table[size_t(id)] : nullptr;
}

int32_t Surface_Create(int32_t width, int32_t height) {
    if (!Display().device) return -1;
    const int32_t texture = Textures().Create(width, height, true);
    if (texture < 0) return -1;
    // The device drops render targets when it is reset; they go from our table first.
    if (!Display_FreeSurfacesHook()) Display_FreeSurfacesHook() = Surface_FreeAll;
    std::vector<RSurface>& t = Surfaces().table;
    size_t slot = 0;
    while (slot < t.size() && t[slot].exists) ++slot;
    if (slot == t.size()) t.emplace_back();
    t[slot] = RSurface{texture, width, height, true};
    return int32_t(slot);
}

void Surface_Free(int32_t id) {
    if (!Surface_Exists(id)) return;
    if (Surfaces().target == id) Surface_ResetTarget();
    RSurface& s = Surfaces().table[size_t(id)];
    Textures().Free(s.texture);
    // A default RSurface has exists false and texture -1, so the slot reads as free.
    s = RSurface{};
}

void Surface_FreeAll() {
    RSurfaceState& state = Surfaces();
    for (size_t i = 0; i < state.table.size(); ++i) Surface_Free(int32_t(i));
    // Set even though each Surface_Free resets the target. Surface_ResetTarget fails without a
    // device and would leave the target set.
    state.target = -1;
    state.saved.reset();
}

bool Surface_SetTarget(int32_t id) {
    Device* device = Display().device;
    const RSurface* s = Surface_Get(id);
    if (!device || !s) return false;
    RSurfaceState& state = Surfaces();
    // An existing target is not switched again, so the saved original stays.
    if (state.target == id) return true;
    const platform::TextureHandle handle = Textures().Handle(s->texture);
    // Switching from another surface restores the original first, so `before` is the back buffer
    // and not that surface.
    if (state.target >= 0) Surface_ResetTarget();
    const platform::TextureHandle before = device->GetRenderTarget();
    // On failure a previous surface target has already been reset, so drawing goes to the original
    // target.
    if (!device->SetRenderTarget(handle)) return false;
    state.saved = before;
    Display_SetViewport(0, 0, s->width, s->height);
    Display_SetProjection(0, 0, s->width, s->height, 0);
    state.target = id;
    return true;
}

bool Surface_ResetTarget() {
    const RDisplay& d = Display();
    RSurfaceState& state = Surfaces();
    // `saved` is set only while a surface is the target.
    if (!d.device || !state.saved) return false;
    d.device->SetRenderTarget(*state.saved);
    Display_SetViewport(0, 0, d.renderWidth, d.renderHeight);
    Display_SetProjection(0, 0, d.renderWidth, d.renderHeight, 0);
    state.saved.reset();
    state.target = -1;
    return true;
}

std::optional<TBitmap32> Surface_GrabImage(int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height) {
    Device* device = Display().device;
    const RSurface* s = Surface_Get(id);
    if (!device || !s) return std::nullopt;
    // x and y are raised without shrinking the size: x = -10 with width 50 grabs columns 0 to 49.
    x = std::max(x, 0);
    y = std::max(y, 0);
    // In 64 bits so that a huge width cannot overflow: a 100-wide surface with x = 30 and width
    // 500 gives 70.
    width = int32_t(std::min<int64_t>(width, int64_t(s->width) - x));
    height = int32_t(std::min<int64_t>(height, int64_t(s->height) - y));
    if (width < 1 || height < 1) return std::nullopt;
    TBitmap32 image;
    if (!device->ReadTexture(Textures().Handle(s->texture), x, y, width, height, image.pixels))
        return std::nullopt;
    image.width = width;
    image.height = height;
    return image;
}

bool Surface_Save(int32_t id, const std::string& hostPath, int32_t x, int32_t y, int32_t width,
                  int32_t height) {
    std::optional<TBitmap32> image = Surface_GrabImage(id, x, y, width, height);
    if (!image) return false;
    // LowerExtension makes ".PNG" match as well.
    if (LowerExtension(hostPath) == ".png")
        return PNG_Save(
            TBitmap32::FromPlatformPixels(image->width, image->height, std::move(image->pixels)),
            hostPath);
    const std::vector<uint8_t> bmp =
        platform::EncodeBMP(image->width, image->height, image->pixels.data());
    // An empty encoding counts as failure.
    return !bmp.empty() && platform::WriteFileReplacing(hostPath, bmp.data(), bmp.size());
}

bool Surface_Copy(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t xs, int32_t ys,
                  int32_t ws, int32_t hs) {
    Device* device = Display().device;
    const RSurface* to = Surface_Get(dest);
    const RSurface* from = Surface_Get(source);
    if (!device || !to || !from) return false;
    // In 64 bits: the arguments may lie anywhere.
    int64_t dx = x, dy = y, sx = xs, sy = ys, w = ws, h = hs;
    // Example: a 50-wide source and a 40-wide destination with xs = -10, x = 5, ws = 30 give len
    // 20 and d 15 from s 0. The copy takes source 0..20 to destination 15..35. With x = -5, xs =
    // 0, the part starts at 5 with length 25.
    auto clip = [](int64_t& d, int64_t& s, int64_t& len, int64_t sourceSize, int64_t destSize) {
        if (s < 0) {
            len += s;
            d -= s;
            s = 0;
        }
        len = std::min(len, sourceSize - s);
        if (d < 0) {
            len += d;
            s -= d;
            d = 0;
        }
        len = std::min(len, destSize - d);
    };
    clip(dx, sx, w, from->width, to->width);
    clip(dy, sy, h, from->height, to->height);
    // The clipping can leave nothing, and then nothing is copied.
    if (w < 1 || h < 1) return false;
    // The rectangle holds the part's left, top, right and bottom edges, not its size.
    const platform::RRect part{int32_t(sx), int32_t(sy), int32_t(sx + w), int32_t(sy + h)};
    return device->CopyTextureRect(Textures().Handle(from->texture), part,
                                   Textures().Handle(to->texture), int32_t(dx), int32_t(dy));
}

} // namespace quarrow
