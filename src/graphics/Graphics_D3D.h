// The display: the one device the game draws with, the render states the game has set
// (remembered so that a reset can send them again), the render size, the 2D projection of a
// room rectangle, the open scene and its presentation, and reading pixels back.
#pragma once

#include "graphics/Graphics_Texture.h"
#include "platform/Device.h"
#include "data/BM32_Bitmap.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace quarrow {

// What the game set; every item is sent to the device when set and again after a reset.
struct RRenderMemory {
    bool culling = false;
    platform::EBlend srcBlend = platform::EBlend::SrcAlpha;
    platform::EBlend destBlend = platform::EBlend::InvSrcAlpha;
    bool lighting = false;
    bool gouraud = true;
    bool hidden = false;
    bool fog = false;
    int32_t fogColor = 0; // 0xBBGGRR
    double fogStart = 0, fogEnd = 0;
    bool interpolation = true;
    bool blending = true;
    bool repeat = false;
};

struct RDisplay {
    platform::Device* device = nullptr;
    // The drawing region inside the back buffer, never larger than it.
    int32_t renderWidth = 0, renderHeight = 0;
    bool vsync = false;
    bool mode3d = false;
    bool perspective = false;
    RRenderMemory states;
    // Waits for the next vertical blank; unset, nothing to wait for.
    std::function<void()> waitVerticalBlank;
};
// The current display state's (Graphics_State.h).
RDisplay& Display();

// The texture table on the display's device.
CTextureTable& Textures();

// Takes `device` as the display (null: none; the textures of the previous device are freed):
// render size = the wanted size clamped to the back buffer, cleared to black, the viewport
// and projection of the render size, every remembered state sent.
void Display_CreateDevice(platform::Device* device, int32_t width, int32_t height, bool vsync);
// A new back buffer of the device's size (with a depth buffer in 3D mode), cleared to black,
// every remembered state sent again; viewport and projection are left as they were. The
// surfaces are freed first (Display_FreeSurfacesHook), as render targets do not survive.
bool Display_ResetDevice();
void Display_ReleaseDevice();
// Clamped to the back buffer; when changed, viewport and projection cover the new size.
void Display_SetRenderSize(int32_t width, int32_t height);
void Display_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// The view and projection of the room rectangle (x, y, w, h) turned by `angle` degrees.
void Display_SetProjection(double x, double y, double w, double h, double angle);
void Display_SetProjection(platform::Device& device, double x, double y, double w, double h,
                           double angle);
// The two projections that choice makes, whatever the mode: the orthographic one of 2D and
// the perspective one of 3D, in which the plane z = 0 shows exactly the rectangle.
void Display_SetOrthoProjection(platform::Device& device, double x, double y, double w, double h,
                                double angle);
void Display_SetPerspectiveProjection(platform::Device& device, double x, double y, double w,
                                      double h, double angle);
bool Display_BeginScene();
// Ends the scene and shows the drawing region in the window's region rectangle; a failed
// present resets the device.
void Display_PresentFrame();
// Shows the drawing region again, without ending the scene.
void Display_Refresh();
// A part of the drawing region (clamped to it) as an opaque image; none when empty.
std::optional<TBitmap32> Display_GrabImage(int32_t x, int32_t y, int32_t width, int32_t height);
void Display_ApplyRenderStates();

// The vertical-synchronisation flag: presents wait for the vertical blank while it is set.
void Display_SetVerticalSync(bool on);

// Setters of the remembered states; each stores and, with a device, sends at once.
void Display_SetBlend(platform::EBlend src, platform::EBlend dest);
void Display_SetInterpolation(bool linear);
void Display_SetTextureBlending(bool modulate);
void Display_SetRepeat(bool wrap);
void Display_SetCulling(bool on);
void Display_SetLighting(bool on);
void Display_SetShading(bool gouraud);
void Display_SetHidden(bool on);
void Display_SetFog(bool on, int32_t colour, double start, double end);

// Run before a reset: frees the render-target textures (surfaces). The current display
// state's.
std::function<void()>& Display_FreeSurfacesHook();

} // namespace quarrow
