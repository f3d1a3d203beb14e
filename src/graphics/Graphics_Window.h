// The game window as the game sees it: its style flags, the client rectangle it returns to,
// the drawing region (the pixels one frame consists of) with its scale into the client area,
// the view port table that mouse mapping and draw_getpixel read, and the mapping of mouse
// positions between the screen, the client area, the region and the views.
#pragma once

#include "platform/Device.h"
#include "platform/Platform_Window.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

struct RViewPort {
    bool active = false;
    double viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    double portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    double angle = 0;
};

struct RWindowState {
    bool fullscreen = false;
    bool showBorder = true;
    bool showIcons = true;
    bool sizeable = false;
    int32_t colour = 0; // 0xBBGGRR, around the region
    // Game text (Windows-1252 bytes); the desktop gets it as UTF-8.
    std::string caption;
    // The task-bar text of the original desktop. A Linux desktop has one title per window,
    // so this one shows while the caption is empty.
    std::string applicationTitle;
    std::string shownTitle; // what the desktop was last given
    // The client area in screen coordinates, as last stored: what the window returns to when
    // it leaves fullscreen or changes its style.
    int32_t clientX = 0, clientY = 0, clientWidth = 640, clientHeight = 480;
    int32_t regionWidth = 640, regionHeight = 480;
    // 0 stretches over the client area, negative keeps the aspect, positive is a factor.
    double regionScale = 1.0;
    // Set while restyling, so that resizes do not overwrite the stored client rectangle.
    bool restyling = false;
    std::array<RViewPort, 32> ports{};
    int32_t activePorts = 0;
};
RWindowState& WindowState();

// Binds the window module to `window` (null: a headless window of its own) with the state at
// its start values. The window must outlive the binding (until the next Window_Init).
void Window_Init(platform::Window* window);
platform::Window& Window_Platform();

// The screen as the game sees it (the current display mode).
int32_t Window_ScreenWidth();
int32_t Window_ScreenHeight();

// Sends the style flags to the window and puts the client area back at the stored rectangle
// (unless fullscreen), with the restyling guard set.
void Window_ApplyStyle();
// Stores the current client rectangle, unless fullscreen or restyling.
void Window_StoreClient();

// The region's rectangle inside the client area (left, top, right, bottom).
platform::RRect Window_RegionRect();

// ---- the setters and getters of the script functions ----
void Window_SetVisible(bool visible);
bool Window_Visible();
void Window_SetFullscreen(bool on);
void Window_SetShowBorder(bool on);
void Window_SetShowIcons(bool on);
void Window_SetSizeable(bool on);
void Window_SetStayOnTop(bool on);
bool Window_StayOnTop();
void Window_SetCaption(std::string_view bytes);
void Window_SetApplicationTitle(std::string_view bytes);
void Window_SetCursor(int32_t shape);
int32_t Window_Cursor();
void Window_SetColour(int32_t colour);
// The client area as it is now, in screen coordinates.
platform::RClientRect Window_Client();
void Window_SetPosition(int32_t x, int32_t y);
// With a positive region scale each side is at least the scaled region side.
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_Center();
void Window_Default();
// Sides below 1 are ignored; with a positive scale the client area is made to fit the scaled
// region (exactly with adapt, else only grown).
void Window_SetRegionSize(int32_t width, int32_t height, bool adapt);
void Window_SetRegionScale(double scale, bool adapt);

// The resize handler: stores the client rectangle (not while fullscreen) and repaints.
void Window_Resized();
// The paint handler: the window colour around the region, then the region again.
void Window_Paint();

// ---- mouse mapping ----
// A screen point as a region point.
void Window_ToRegion(int32_t sx, int32_t sy, int32_t& x, int32_t& y);
// A region point in room coordinates through view port entry v; false when the entry is not
// active or has an empty view or port.
bool Window_RegionToView(int v, int32_t x, int32_t y, int32_t& rx, int32_t& ry);
// A room point of view port entry v as a screen point (the inverse of the two above); an
// unusable entry maps the room point as a region point.
void Window_ViewToScreen(int v, double rx, double ry, int32_t& sx, int32_t& sy);
// A room point of view port entry v as a region point; an unusable entry leaves it as it is.
void Window_ViewToRegion(int v, double rx, double ry, double& x, double& y);
// The mouse in room coordinates through the view that contains it (entries 31 down to 0;
// the lowest active one when none contains it); the region point without active entries.
void Window_ViewsMouse(int32_t& x, int32_t& y);
// The mouse in room coordinates of view port entry v (the region point for an unusable one).
void Window_ViewMouse(int v, int32_t& x, int32_t& y);
// Moves the mouse to the room point of entry v; Window_SetViewsMouse uses the lowest active
// entry.
void Window_SetViewMouse(int v, double x, double y);
void Window_SetViewsMouse(double x, double y);
// The mouse relative to the client origin.
void Window_MouseInClient(int32_t& x, int32_t& y);
void Window_SetMouseInClient(int32_t x, int32_t y);

// ---- the view port table (filled by room drawing) ----
void Window_ClearPort(int v);
void Window_SetPort(int v, const RViewPort& port);

} // namespace quarrow
