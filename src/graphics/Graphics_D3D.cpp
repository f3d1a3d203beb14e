/*
 * Holds the display's device and the render states the game has set. Each state is sent to the
 * device when it changes, and all of them again after a create or a reset. Every send goes through
 * Send or SendStage, which do nothing without a device, so setters can run before a device exists
 * and their values reach it later through Display_ApplyRenderStates. A reset first runs the
 * free-surfaces hook and afterwards restores the viewport it read beforehand.
 */
#include "graphics/Graphics_D3D.h"

#include "graphics/Graphics_D3DX8.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Window.h"
#include "data/Support_Real.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

using namespace platform;

namespace {

// Turns the game's 0xBBGGRR into the device's 0xAARRGGBB with full alpha: 0x0000FF (red) becomes
// 0xFFFF0000.
uint32_t OpaqueWord(int32_t colour) {
    const uint32_t c = uint32_t(colour);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void Send(ERenderState s, uint32_t v) {
    if (Device* device = Display().device) device->SetRenderState(s, v);
}
void SendStage(ETextureState s, uint32_t v) {
    if (Device* device = Display().device) device->SetTextureState(s, v);
}

void SendBlend() {
    Send(ERenderState::SrcBlend, uint32_t(Display().states.srcBlend));
    Send(ERenderState::DestBlend, uint32_t(Display().states.destBlend));
}
void SendCulling() {
    Send(ERenderState::CullMode,
         uint32_t(Display().states.culling ? ECull::CounterClockwise : ECull::None));
}
void SendShading() {
    Send(ERenderState::ShadeMode,
         uint32_t(Display().states.gouraud ? EShade::Gouraud : EShade::Flat));
}
void SendHidden() {
    const RDisplay& d = Display();
    // The depth test applies only in 3D mode, the only mode whose reset asks for a depth buffer.
    // An alpha test of Greater than 0 discards fully transparent pixels, so they write no depth
    // and hide nothing behind them.
    const bool on = d.mode3d && d.states.hidden;
    Send(ERenderState::ZEnable, on);
    Send(ERenderState::AlphaTestEnable, on);
    if (on) {
        Send(ERenderState::AlphaRef, 0);
        Send(ERenderState::AlphaFunc, uint32_t(ECompare::Greater));
    }
}
// Our devices compute fog per pixel, which is the table fog of Direct3D.
void SendFog() {
    const RRenderMemory& m = Display().states;
    Send(ERenderState::FogEnable, m.fog);
    // With fog off, only the disable is sent; the colour and range go out when fog is next turned
    // on.
    if (!m.fog) return;
    Send(ERenderState::FogTableMode, uint32_t(EFogMode::Linear));
    Send(ERenderState::FogColor, OpaqueWord(m.fogColor));
    Send(ERenderState::FogStart, FloatState(float(m.fogStart)));
    Send(ERenderState::FogEnd, FloatState(float(m.fogEnd)));
}
void SendFilter() {
    const uint32_t f =
        uint32_t(Display().states.interpolation ? ETextureFilter::Linear : ETextureFilter::Point);
    SendStage(ETextureState::MagFilter, f);
    SendStage(ETextureState::MinFilter, f);
}
void SendTextureBlending() {
    // With blending on, texture times vertex colour (Modulate) is used for both colour and alpha;
    // with it off, the texture alone (SelectArg1) is used and the vertex colour is ignored.
    const uint32_t op =
        uint32_t(Display().states.blending ? ETextureOp::Modulate : ETextureOp::SelectArg1);
    SendStage(ETextureState::ColorOp, op);
    SendStage(ETextureState::ColorArg1, uint32_t(ETextureArg::Texture));
    SendStage(ETextureState::ColorArg2, uint32_t(ETextureArg::Diffuse));
    SendStage(ETextureState::AlphaOp, op);
    SendStage(ETextureState::AlphaArg1, uint32_t(ETextureArg::Texture));
    SendStage(ETextureState::AlphaArg2, uint32_t(ETextureArg::Diffuse));
}
void SendRepeat() {
    const uint32_t a =
        uint32_t(Display().states.repeat ? ETextureAddress::Wrap : ETextureAddress::Clamp);
    SendStage(ETextureState::AddressU, a);
    SendStage(ETextureState::AddressV, a);
}

// The source rectangle of every present: the drawing region at the top left of the back buffer.
RRect RenderRect() {
    const RDisplay& d = Display();
    return RRect{0, 0, d.renderWidth, d.renderHeight};
}

} // namespace

RDisplay& Display() {
    return Graphics().display;
}

CTextureTable& Textures() {
    return Graphics().textures;
}

std::function<void()>& Display_FreeSurfacesHook() {
    return Graphics().freeSurfaces;
}

void Display_ApplyRenderStates() {
    if (!Display().device) return;
    // Alpha blending is always on; the remaining states come from RRenderMemory.
    Send(ERenderState::AlphaBlendEnable, 1);
    SendCulling();
    SendBlend();
    Send(ERenderState::Lighting, Display().states.lighting);
    SendShading();
    SendHidden();
    SendFog();
    SendFilter();
    SendTextureBlending();
    SendRepeat();
}

void Display_CreateDevice(Device* device, int32_t width, int32_t height, bool vsync) {
    Textures().SetDevice(device);
    RDisplay& d = Display();
    d.device = device;
    // The flag is stored before the null check, so it is kept even when no device is given.
    Display_SetVerticalSync(vsync);
    if (!device) return;
    // max(1, ...) keeps the clamp range valid if the back buffer reports zero. A wanted width of
    // 2000 on a 1280-wide buffer gives 1280.
    d.renderWidth = std::clamp(width, 1, std::max(1, device->BackBufferWidth()));
    d.renderHeight = std::clamp(height, 1, std::max(1, device->BackBufferHeight()));
    // The whole back buffer is cleared first; only then does the viewport narrow to the render
    // size.
    device->SetViewport(RViewport{0, 0, device->BackBufferWidth(), device->BackBufferHeight()});
    device->Clear(kClearTarget, 0xFF000000u, 1.0f);
    Display_SetViewport(0, 0, d.renderWidth, d.renderHeight);
    Display_SetProjection(0, 0, d.renderWidth, d.renderHeight, 0);
    Display_ApplyRenderStates();
}

bool Display_ResetDevice() {
    Device* device = Display().device;
    if (!device) return false;
    if (const auto& free = Display_FreeSurfacesHook()) free();
    // The viewport is read before the reset and set again after it, so a reset leaves it as it
    // was.
    const RViewport vp = device->GetViewport();
    // mode3d is passed to Reset, so the new back buffer has a depth buffer only in 3D mode. On
    // failure the states are not sent again.
    if (!device->Reset(device->BackBufferWidth(), device->BackBufferHeight(), Display().mode3d))
        return false;
    device->Clear(kClearTarget, 0xFF000000u, 1.0f);
    device->SetViewport(vp);
    Display_ApplyRenderStates();
    return true;
}

void Display_ReleaseDevice() {
    Textures().SetDevice(nullptr);
    // The device object is not destroyed here; only the pointer to it is forgotten.
    Display().device = nullptr;
}

void Display_SetRenderSize(int32_t width, int32_t height) {
    Device* device = Display().device;
    if (!device) return;
    width = std::clamp(width, 1, std::max(1, device->BackBufferWidth()));
    height = std::clamp(height, 1, std::max(1, device->BackBufferHeight()));
    RDisplay& d = Display();
    // If the size is unchanged after clamping, the call returns early and the current viewport and
    // projection stay untouched.
    if (width == d.renderWidth && height == d.renderHeight) return;
    d.renderWidth = width;
    d.renderHeight = height;
    Display_SetViewport(0, 0, width, height);
    Display_SetProjection(0, 0, width, height, 0);
}

void Display_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (Device* device = Display().device)
        device->SetViewport(RViewport{x, y, width, height, 0.0f, 1.0f});
}

void Display_SetProjection(double x, double y, double w, double h, double angle) {
    if (Device* device = Display().device) Display_SetProjection(*device, x, y, w, h, angle);
}

// The perspective projection is used only when mode3d and perspective are both set. In 2D mode, a
// perspective flag left set still gives the orthographic view.
void Display_SetProjection(Device& device, double x, double y, double w, double h, double angle) {
    if (const RDisplay& d = Display(); d.mode3d && d.perspective)
        Display_SetPerspectiveProjection(device, x, y, w, h, angle);
    else
        Display_SetOrthoProjection(device, x, y, w, h, angle);
}

namespace {
RVector3 Up(double angle) {
    // The angle is negated, so a turn of 90 degrees gives up = (-1, 0, 0).
    const double a = -angle * M_PI / 180.0;
    return RVector3{std::sin(a), std::cos(a), 0};
}
} // namespace

void Display_SetOrthoProjection(Device& device, double x, double y, double w, double h,
                                double angle) {
    const double cx = x + w / 2, cy = y + h / 2;
    // The camera sits 16000 in front of the rectangle's centre. Near 1 and far 32000 then cover z
    // from -15999 to 16000. The negative height flips y.
    device.SetTransform(ETransform::View,
                        MatrixLookAtLH(RVector3{cx, cy, -16000}, RVector3{cx, cy, 0}, Up(angle)));
    device.SetTransform(ETransform::Projection, MatrixOrthoLH(w, -h, 1.0, 32000.0));
}

void Display_SetPerspectiveProjection(Device& device, double x, double y, double w, double h,
                                      double angle) {
    const double cx = x + w / 2, cy = y + h / 2;
    // With the camera at distance w, a view volume of width 1 at near 1 widens to w at z = 0. For
    // w = 640 and h = 480, that is 640 x 480 exactly.
    device.SetTransform(ETransform::View,
                        MatrixLookAtLH(RVector3{cx, cy, -w}, RVector3{cx, cy, 0}, Up(angle)));
    device.SetTransform(ETransform::Projection, MatrixPerspectiveLH(1.0, h / w, 1.0, 32000.0));
}

bool Display_BeginScene() {
    Device* device = Display().device;
    if (!device) return false;
    device->BeginScene();
    return true;
}

void Display_PresentFrame() {
    const RDisplay& d = Display();
    Device* device = d.device;
    if (!device) return;
    device->EndScene();
    // The wait runs only when vsync is on and a waiter is set, between EndScene and Present.
    if (d.vsync && d.waitVerticalBlank) d.waitVerticalBlank();
    // A failed present is treated as a lost device: the device is reset and this frame is not
    // shown.
    if (!device->Present(RenderRect(), Window_RegionRect())) Display_ResetDevice();
}

void Display_Refresh() {
    // The result is ignored here; unlike Display_PresentFrame, a failure triggers no reset.
    if (Device* device = Display().device) device->Present(RenderRect(), Window_RegionRect());
}

std::optional<TBitmap32> Display_GrabImage(int32_t x, int32_t y, int32_t width, int32_t height) {
    const RDisplay& d = Display();
    Device* device = d.device;
    if (!device) return std::nullopt;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // For x = 600 and width 100 on a 640-wide region, width becomes 40.
    width = std::min(width, d.renderWidth - x);
    height = std::min(height, d.renderHeight - y);
    if (width < 1 || height < 1) return std::nullopt;
    TBitmap32 image;
    // Width and height are set only after a successful read, so a failed read returns nothing
    // rather than an image with no pixels.
    if (!device->ReadBackBuffer(x, y, width, height, image.pixels)) return std::nullopt;
    image.width = width;
    image.height = height;
    return image;
}

void Display_SetVerticalSync(bool on) {
    RDisplay& d = Display();
    d.vsync = on;
    if (d.device) d.device->SetVerticalSync(on);
}

// Each setter stores first and sends second, so a call made with no device takes effect at the
// next create or reset.
void Display_SetBlend(EBlend src, EBlend dest) {
    Display().states.srcBlend = src;
    Display().states.destBlend = dest;
    SendBlend();
}
void Display_SetInterpolation(bool linear) {
    Display().states.interpolation = linear;
    SendFilter();
}
void Display_SetTextureBlending(bool modulate) {
    Display().states.blending = modulate;
    SendTextureBlending();
}
void Display_SetRepeat(bool wrap) {
    Display().states.repeat = wrap;
    SendRepeat();
}
void Display_SetCulling(bool on) {
    Display().states.culling = on;
    SendCulling();
}
void Display_SetLighting(bool on) {
    Display().states.lighting = on;
    // Lighting has no helper; the flag is sent directly, as Display_ApplyRenderStates also does.
    Send(ERenderState::Lighting, on);
}
void Display_SetShading(bool gouraud) {
    Display().states.gouraud = gouraud;
    SendShading();
}
void Display_SetHidden(bool on) {
    Display().states.hidden = on;
    SendHidden();
}
void Display_SetFog(bool on, int32_t colour, double start, double end) {
    RRenderMemory& m = Display().states;
    // Every value is stored even when fog is off; SendFog then sends only the disable.
    m.fog = on;
    m.fogColor = colour;
    m.fogStart = start;
    m.fogEnd = end;
    SendFog();
}

} // namespace quarrow
