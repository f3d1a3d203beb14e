/*
 * Manages the game window. It holds the client rectangle, border, fullscreen and sizing flags, the
 * caption and the drawing region with its scale. It also converts points between screen, region
 * and view-port coordinates for the mouse. Every call goes through the bound platform window,
 * which falls back to a headless one. Setters usually record the current client rectangle first,
 * then overwrite the stored values, push them with SendClient and repaint. A positive region scale
 * is a fixed zoom, a negative one fits the region into the client area while keeping its aspect
 * ratio, and 0 stretches the region over the whole client area.
 */
#include "graphics/Graphics_Window.h"

#include "data/Support_Real.h"
#include "data/Text_Encoding.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_State.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quarrow {

using platform::RClientRect;

namespace {

// Creates a headless window the first time nothing is bound, so callers always have a window to
// talk to. The window is kept in headlessWindow and reused on later calls.
platform::Window& Bound() {
    CGraphics& g = Graphics();
    if (!g.boundWindow) {
        if (!g.headlessWindow) g.headlessWindow = platform::CreateHeadlessWindow();
        g.boundWindow = g.headlessWindow.get();
    }
    return *g.boundWindow;
}

// The client size a positive scale needs for the region.
void ScaledRegion(int32_t& width, int32_t& height) {
    const RWindowState& w = WindowState();
    // For example, a 320x240 region at scale 2 needs a 640x480 client area.
    width = RoundToInt32(w.regionWidth * w.regionScale);
    height = RoundToInt32(w.regionHeight * w.regionScale);
}

void ApplyMinimum(int32_t& width, int32_t& height) {
    // Only a positive scale sets a minimum. With a fitted or stretched region, any size is
    // accepted.
    if (WindowState().regionScale <= 0) return;
    int32_t mw = 0, mh = 0;
    ScaledRegion(mw, mh);
    width = std::max(width, mw);
    height = std::max(height, mh);
}

// What the desktop may shrink the window to by dragging.
void SendMinimum() {
    int32_t mw = 1, mh = 1;
    if (WindowState().regionScale > 0) ScaledRegion(mw, mh);
    // Never below 1x1, even when the scaled region rounds to 0.
    Bound().SetMinimumClientSize(std::max(mw, 1), std::max(mh, 1));
}

// Moves the client area to the stored rectangle (the window stays put while fullscreen).
void SendClient() {
    RWindowState& w = WindowState();
    // The stored size is clamped to at least 1 even while fullscreen, because this stored
    // rectangle is what gets restored later.
    w.clientWidth = std::max(w.clientWidth, 1);
    w.clientHeight = std::max(w.clientHeight, 1);
    if (!w.fullscreen)
        Bound().SetClient(RClientRect{w.clientX, w.clientY, w.clientWidth, w.clientHeight});
}

// Fits the client area to the scaled region after a region change: exactly with adapt, else
// only grown. Nothing with a scale of 0 or below.
void FitRegion(bool adapt) {
    // The desktop's minimum first, so that it does not hold back a smaller size.
    SendMinimum();
    // With adapt, the client area gets exactly the scaled size. Without it, the client area only
    // grows: an 800x600 client with a 640x480 scaled region is left alone, and a 600x600 client
    // becomes 640x600.
    if (WindowState().regionScale > 0) {
        int32_t nw = 0, nh = 0;
        ScaledRegion(nw, nh);
        const RClientRect c = Window_Client();
        if (adapt)
            Window_SetSize(nw, nh);
        else if (c.width < nw || c.height < nh)
            Window_SetSize(std::max(c.width, nw), std::max(c.height, nh));
    }
    // Repaints even when the scale is 0 or below, so a region change always reaches the screen.
    Window_Paint();
}

// The effective scale of the region in a client area of cw x ch; 0 for a stretched region.
double EffectiveScale(int32_t cw, int32_t ch) {
    const RWindowState& w = WindowState();
    double s = w.regionScale;
    // A negative scale fits the region by its tighter axis. A 320x240 region in an 800x500 client
    // gets min(2.5, 2.083) = 2.083.
    if (s < 0)
        s = std::min(double(cw) / std::max(w.regionWidth, 1),
                     double(ch) / std::max(w.regionHeight, 1));
    return s;
}

// The port count comes from the array type, so loops follow any change to its size.
constexpr int kPorts = int(std::tuple_size_v<decltype(RWindowState::ports)>);

// Every zero size is rejected so that the divisions in the view conversions always have a nonzero
// divisor.
bool Usable(int v) {
    if (v < 0 || v >= kPorts) return false;
    const RViewPort& p = WindowState().ports[size_t(v)];
    return p.active && p.viewWidth != 0 && p.viewHeight != 0 && p.portWidth != 0 &&
           p.portHeight != 0;
}

// Returns -1 when no port is usable. Window_ViewToRegion then passes the point through unchanged.
int LowestActive() {
    for (int v = 0; v < kPorts; ++v)
        if (Usable(v)) return v;
    return -1;
}

// A region point as a screen point.
void RegionToScreen(double x, double y, int32_t& sx, int32_t& sy) {
    const RWindowState& w = WindowState();
    const RClientRect c = Window_Client();
    double dx = 0, dy = 0;
    if (w.regionScale == 0) {
        dx = x * c.width / std::max(w.regionWidth, 1);
        dy = y * c.height / std::max(w.regionHeight, 1);
    } else {
        const double s = EffectiveScale(c.width, c.height);
        // The offset centres the scaled region in the client area. An 800-wide client showing 320
        // at scale 2.083 (667 wide) gets ox = 66.
        const int32_t ox = (c.width - RoundToInt32(w.regionWidth * s)) / 2;
        const int32_t oy = (c.height - RoundToInt32(w.regionHeight * s)) / 2;
        dx = x * s + ox;
        dy = y * s + oy;
    }
    // Adding the client origin turns client coordinates into screen coordinates.
    sx = RoundToInt32(c.x + dx);
    sy = RoundToInt32(c.y + dy);
}

} // namespace

RWindowState& WindowState() {
    return Graphics().window;
}

void Window_Init(platform::Window* window) {
    CGraphics& g = Graphics();
    // Every field returns to its default before the window's real rectangle and caption are read
    // in.
    g.window = RWindowState{};
    if (!window) {
        g.headlessWindow = platform::CreateHeadlessWindow();
        window = g.headlessWindow.get();
    }
    g.boundWindow = window;
    const RClientRect c = window->Client();
    g.window.clientX = c.x;
    g.window.clientY = c.y;
    g.window.clientWidth = c.width;
    g.window.clientHeight = c.height;
    // The desktop's title is UTF-8; a character without a Windows-1252 form keeps its bytes.
    const std::string title = window->Caption();
    // When the UTF-8 caption cannot be converted, its raw bytes are stored as they are.
    if (!Utf8ToWindows1252(title, g.window.caption)) g.window.caption = title;
    // Setting shownTitle to the caption makes ShowTitle skip resending a title the window already
    // shows.
    g.window.shownTitle = g.window.caption;
    SendMinimum();
}

platform::Window& Window_Platform() {
    return Bound();
}

int32_t Window_ScreenWidth() {
    return Bound().DisplayMode().width;
}

int32_t Window_ScreenHeight() {
    return Bound().DisplayMode().height;
}

void Window_ApplyStyle() {
    RWindowState& w = WindowState();
    // While restyling is set, any Window_StoreClient call, for example from Window_Resized during
    // SetStyle, leaves the stored rectangle alone. The rectangle the window had before the change
    // then survives.
    w.restyling = true;
    platform::RWindowStyle style = Bound().Style();
    style.fullscreen = w.fullscreen;
    style.border = w.showBorder;
    style.sizeable = w.sizeable;
    Bound().SetStyle(style);
    // Puts the stored rectangle back after the style change. SendClient skips this step while
    // fullscreen.
    SendClient();
    w.restyling = false;
    Window_Paint();
}

void Window_StoreClient() {
    RWindowState& w = WindowState();
    // Fullscreen and restyle sizes are never stored, so the windowed rectangle stays available for
    // the return from fullscreen.
    if (w.fullscreen || w.restyling) return;
    const RClientRect c = Bound().Client();
    w.clientX = c.x;
    w.clientY = c.y;
    w.clientWidth = c.width;
    w.clientHeight = c.height;
}

platform::RRect Window_RegionRect() {
    const RWindowState& w = WindowState();
    const RClientRect c = Window_Client();
    const int32_t cw = c.width, ch = c.height;
    // The rectangle is left, top, right, bottom. A stretched or empty region covers the whole
    // client area.
    if (w.regionScale == 0 || w.regionWidth < 1 || w.regionHeight < 1) return {0, 0, cw, ch};
    const double s = EffectiveScale(cw, ch);
    const int32_t width = RoundToInt32(s * w.regionWidth);
    const int32_t height = RoundToInt32(s * w.regionHeight);
    const int32_t x = (cw - width) / 2, y = (ch - height) / 2;
    return {x, y, x + width, y + height};
}

void Window_SetVisible(bool visible) {
    Bound().SetVisible(visible);
    Window_StoreClient();
}

bool Window_Visible() {
    return Bound().Visible();
}

void Window_SetFullscreen(bool on) {
    // Asking for the current state does nothing, with no restyle and no repaint.
    if (WindowState().fullscreen == on) return;
    // Records the windowed rectangle while still windowed, before the flag changes.
    Window_StoreClient();
    WindowState().fullscreen = on;
    Window_ApplyStyle();
}

void Window_SetShowBorder(bool on) {
    Window_StoreClient();
    WindowState().showBorder = on;
    Window_ApplyStyle();
}

void Window_SetShowIcons(bool on) {
    Window_StoreClient();
    WindowState().showIcons = on;
    Window_ApplyStyle();
}

void Window_SetSizeable(bool on) {
    Window_StoreClient();
    WindowState().sizeable = on;
    Window_ApplyStyle();
}

void Window_SetStayOnTop(bool on) {
    // The stay-on-top flag is not kept in the window state; it is read back from the platform
    // style.
    platform::RWindowStyle style = Bound().Style();
    style.stayOnTop = on;
    Bound().SetStyle(style);
}

bool Window_StayOnTop() {
    return Bound().Style().stayOnTop;
}

namespace {

void ShowTitle() {
    RWindowState& w = WindowState();
    // A non-empty caption takes precedence; otherwise the application title is shown.
    const std::string& shown = w.caption.empty() ? w.applicationTitle : w.caption;
    // Room drawing sets the caption every frame; the desktop hears only of changes.
    if (shown == w.shownTitle) return;
    w.shownTitle = shown;
    // Stored titles are Windows-1252 bytes, while the platform window takes UTF-8.
    Bound().SetCaption(Windows1252ToUtf8(shown));
}

} // namespace

void Window_SetCaption(std::string_view bytes) {
    WindowState().caption = bytes;
    ShowTitle();
}

void Window_SetApplicationTitle(std::string_view bytes) {
    WindowState().applicationTitle = bytes;
    ShowTitle();
}

void Window_SetCursor(int32_t shape) {
    Bound().SetCursor(shape);
}

int32_t Window_Cursor() {
    return Bound().Cursor();
}

void Window_SetColour(int32_t colour) {
    WindowState().colour = colour;
    Window_Paint();
}

RClientRect Window_Client() {
    return Bound().Client();
}

void Window_SetPosition(int32_t x, int32_t y) {
    Window_StoreClient();
    WindowState().clientX = x;
    WindowState().clientY = y;
    SendClient();
}

void Window_SetSize(int32_t width, int32_t height) {
    // With a positive scale, the size is raised to at least the scaled region.
    ApplyMinimum(width, height);
    // Storing first picks up the current position, so only the size changes here.
    Window_StoreClient();
    WindowState().clientWidth = width;
    WindowState().clientHeight = height;
    SendClient();
    Window_Paint();
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    ApplyMinimum(width, height);
    Window_StoreClient();
    RWindowState& w = WindowState();
    w.clientX = x;
    w.clientY = y;
    w.clientWidth = width;
    w.clientHeight = height;
    SendClient();
    Window_Paint();
}

void Window_Center() {
    const RClientRect c = Window_Client();
    // Centres the client area, not the window frame, on the screen size of the current display
    // mode.
    Window_SetPosition((Window_ScreenWidth() - c.width) / 2,
                       (Window_ScreenHeight() - c.height) / 2);
}

void Window_Default() {
    const RWindowState& w = WindowState();
    int32_t width = w.regionWidth, height = w.regionHeight;
    // The default size is the region size, scaled when the scale is positive. The window is
    // centred on the screen.
    if (w.regionScale > 0) ScaledRegion(width, height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    Window_SetRectangle((Window_ScreenWidth() - width) / 2, (Window_ScreenHeight() - height) / 2,
                        width, height);
}

void Window_SetRegionSize(int32_t width, int32_t height, bool adapt) {
    // A width or height below 1 keeps the previous value.
    if (width >= 1) WindowState().regionWidth = width;
    if (height >= 1) WindowState().regionHeight = height;
    FitRegion(adapt);
}

void Window_SetRegionScale(double scale, bool adapt) {
    // A scale that is not a number would make every size undefined; it counts as stretching.
    WindowState().regionScale = std::isnan(scale) ? 0 : scale;
    FitRegion(adapt);
}

void Window_Resized() {
    Window_StoreClient();
    Window_Paint();
}

void Window_Paint() {
    platform::Device* device = Display().device;
    if (!device) return;
    const uint32_t c = uint32_t(WindowState().colour);
    // The low byte and the third byte are swapped and alpha is forced opaque: 0x0000FF becomes
    // 0xFFFF0000.
    device->SetWindowColor(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    Display_Refresh();
}

void Window_ToRegion(int32_t sx, int32_t sy, int32_t& x, int32_t& y) {
    const RWindowState& w = WindowState();
    const RClientRect c = Window_Client();
    const double dx = double(sx) - c.x, dy = double(sy) - c.y;
    if (w.regionScale == 0) {
        // A stretched region scales each axis on its own. The max with 1 avoids dividing by a zero
        // client size.
        x = RoundToInt32(dx * w.regionWidth / std::max(1, c.width));
        y = RoundToInt32(dy * w.regionHeight / std::max(1, c.height));
        return;
    }
    const double s = EffectiveScale(c.width, c.height);
    // A fitted scale is 0 for a client area with no width or height. Every point then maps to 0,
    // 0.
    if (s == 0) {
        x = y = 0;
        return;
    }
    const int32_t ox = (c.width - RoundToInt32(w.regionWidth * s)) / 2;
    const int32_t oy = (c.height - RoundToInt32(w.regionHeight * s)) / 2;
    // The inverse of RegionToScreen: remove the centring offset, then divide by the scale.
    x = RoundToInt32((dx - ox) / s);
    y = RoundToInt32((dy - oy) / s);
}

bool Window_RegionToView(int v, int32_t x, int32_t y, int32_t& rx, int32_t& ry) {
    if (!Usable(v)) return false;
    const RViewPort& p = WindowState().ports[size_t(v)];
    // Port to view scaling: with a port 640 wide showing a view 320 wide, a point 100 right of the
    // port's left edge lands 50 into the view.
    const double px = (x - p.portX) * p.viewWidth / p.portWidth;
    const double py = (y - p.portY) * p.viewHeight / p.portHeight;
    // Angles below 0.001 degrees count as unrotated.
    if (std::fabs(p.angle) < 0.001) {
        rx = RoundToInt32(px + p.viewX);
        ry = RoundToInt32(py + p.viewY);
        return true;
    }
    // Rotates by the negated angle about the view centre.
    const double a = -p.angle * M_PI / 180.0;
    const double hx = px - p.viewWidth / 2, hy = py - p.viewHeight / 2;
    rx = RoundToInt32(p.viewX + p.viewWidth / 2 + std::cos(a) * hx + std::sin(a) * hy);
    ry = RoundToInt32(p.viewY + p.viewHeight / 2 - std::sin(a) * hx + std::cos(a) * hy);
    return true;
}

void Window_ViewToRegion(int v, double rx, double ry, double& x, double& y) {
    // For an unusable port, the point is returned unchanged as a region point.
    x = rx;
    y = ry;
    if (!Usable(v)) return;
    const RViewPort& p = WindowState().ports[size_t(v)];
    double px = rx - p.viewX, py = ry - p.viewY;
    if (std::fabs(p.angle) >= 0.001) {
        // The rotation about the view centre, undone.
        const double a = -p.angle * M_PI / 180.0;
        const double ex = rx - (p.viewX + p.viewWidth / 2), ey = ry - (p.viewY + p.viewHeight / 2);
        px = std::cos(a) * ex - std::sin(a) * ey + p.viewWidth / 2;
        py = std::sin(a) * ex + std::cos(a) * ey + p.viewHeight / 2;
    }
    // View to port scaling, the inverse of the scaling in Window_RegionToView.
    x = px * p.portWidth / p.viewWidth + p.portX;
    y = py * p.portHeight / p.viewHeight + p.portY;
}

void Window_ViewToScreen(int v, double rx, double ry, int32_t& sx, int32_t& sy) {
    double x = 0, y = 0;
    Window_ViewToRegion(v, rx, ry, x, y);
    RegionToScreen(x, y, sx, sy);
}

void Window_ViewsMouse(int32_t& x, int32_t& y) {
    int32_t sx = 0, sy = 0, gx = 0, gy = 0;
    Bound().MousePosition(sx, sy);
    Window_ToRegion(sx, sy, gx, gy);
    x = gx;
    y = gy;
    // Ports are tried from the highest index down, and the first one whose view contains the point
    // wins. If none contains it, x and y keep the result for the lowest usable port, or the region
    // point when no port is usable.
    for (int v = kPorts - 1; v >= 0; --v) {
        if (!Window_RegionToView(v, gx, gy, x, y)) continue;
        const RViewPort& p = WindowState().ports[size_t(v)];
        if (x >= p.viewX && x < p.viewX + p.viewWidth && y >= p.viewY && y < p.viewY + p.viewHeight)
            return;
    }
}

void Window_ViewMouse(int v, int32_t& x, int32_t& y) {
    int32_t sx = 0, sy = 0, gx = 0, gy = 0;
    Bound().MousePosition(sx, sy);
    Window_ToRegion(sx, sy, gx, gy);
    // An unusable port gives plain region coordinates.
    if (!Window_RegionToView(v, gx, gy, x, y)) {
        x = gx;
        y = gy;
    }
}

void Window_SetViewMouse(int v, double x, double y) {
    int32_t sx = 0, sy = 0;
    Window_ViewToScreen(v, x, y, sx, sy);
    Bound().SetMousePosition(sx, sy);
}

void Window_SetViewsMouse(double x, double y) {
    // Uses the lowest usable port. With none, the point is treated as region coordinates.
    Window_SetViewMouse(LowestActive(), x, y);
}

void Window_MouseInClient(int32_t& x, int32_t& y) {
    const RClientRect c = Window_Client();
    Bound().MousePosition(x, y);
    x -= c.x;
    y -= c.y;
}

void Window_SetMouseInClient(int32_t x, int32_t y) {
    const RClientRect c = Window_Client();
    // Client-relative coordinates become screen coordinates by adding the client origin.
    Bound().SetMousePosition(RoundToInt32(double(c.x) + x), RoundToInt32(double(c.y) + y));
}

void Window_ClearPort(int v) {
    if (v < 0 || v >= kPorts) return;
    RWindowState& w = WindowState();
    RViewPort& p = w.ports[size_t(v)];
    // activePorts counts active ports. Decrementing before the reset keeps the count matched to
    // the port flags.
    if (p.active) --w.activePorts;
    p = RViewPort{};
}

void Window_SetPort(int v, const RViewPort& port) {
    if (v < 0 || v >= kPorts) return;
    // Clearing first means replacing an active port does not count it twice.
    Window_ClearPort(v);
    RWindowState& w = WindowState();
    w.ports[size_t(v)] = port;
    if (port.active) ++w.activePorts;
}

} // namespace quarrow
