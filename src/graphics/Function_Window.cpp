// The window, display and screen functions of the scripts: thin wrappers over the window
// module, the display and the platform window.
#include "graphics/Function_Graphics.h"

#include "data/Support_Real.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Paint.h"
#include "script/Function_Args.h"
#include "world/Run_Global.h"

namespace quarrow {

namespace {

// Script booleans are reals, so true is returned as 1 and false as 0.
void SetBool(RValue& r, bool b) {
    r.SetReal(b ? 1 : 0);
}

// ---- window style ----

void F_window_set_visible(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetVisible(ArgFlag(a, 0));
}
void F_window_get_visible(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // Visibility and stay-on-top are queried through Window_ functions, while fullscreen, border,
    // icons and sizeable are read from stored WindowState fields.
    SetBool(r, Window_Visible());
}
void F_window_set_fullscreen(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetFullscreen(ArgFlag(a, 0));
}
void F_window_get_fullscreen(CInstance*, CInstance*, int, RValue& r, RValue*) {
    SetBool(r, WindowState().fullscreen);
}
void F_window_set_showborder(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetShowBorder(ArgFlag(a, 0));
}
void F_window_get_showborder(CInstance*, CInstance*, int, RValue& r, RValue*) {
    SetBool(r, WindowState().showBorder);
}
void F_window_set_showicons(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetShowIcons(ArgFlag(a, 0));
}
void F_window_get_showicons(CInstance*, CInstance*, int, RValue& r, RValue*) {
    SetBool(r, WindowState().showIcons);
}
void F_window_set_stayontop(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetStayOnTop(ArgFlag(a, 0));
}
void F_window_get_stayontop(CInstance*, CInstance*, int, RValue& r, RValue*) {
    SetBool(r, Window_StayOnTop());
}
void F_window_set_sizeable(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetSizeable(ArgFlag(a, 0));
}
void F_window_get_sizeable(CInstance*, CInstance*, int, RValue& r, RValue*) {
    SetBool(r, WindowState().sizeable);
}
void F_window_set_caption(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // A non-string argument sets an empty caption rather than being converted to text.
    Window_SetCaption(a[0].IsString() ? a[0].Str() : std::string_view());
}
// A real argument is ignored.
void F_set_application_title(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Unlike window_set_caption, which clears the caption for a real argument, this leaves the
    // title unchanged.
    if (a[0].IsString()) Window_SetApplicationTitle(a[0].Str());
}
void F_window_get_caption(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // Returns the caption held in WindowState.
    r.SetString(WindowState().caption);
}
void F_window_set_cursor(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The cursor value is rounded to an integer through ArgInt.
    Window_SetCursor(ArgInt(a, 0));
}
void F_window_get_cursor(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(Window_Cursor());
}
void F_window_set_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The colour wraps the same way as tile_set_blend: it is rounded to 64 bits, cut to its low 32
    // bits and read as signed, so 4294967295 is passed on as -1.
    Window_SetColour(int32_t(uint32_t(RoundToInt64(a[0].Real()))));
}
void F_window_get_color(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(WindowState().colour);
}

// ---- window place and size ----

void F_window_set_position(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Position, size and rectangle arguments are rounded to integers through ArgInt.
    Window_SetPosition(ArgInt(a, 0), ArgInt(a, 1));
}
void F_window_set_size(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetSize(ArgInt(a, 0), ArgInt(a, 1));
}
void F_window_set_rectangle(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetRectangle(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3));
}
void F_window_center(CInstance*, CInstance*, int, RValue&, RValue*) {
    Window_Center();
}
void F_window_default(CInstance*, CInstance*, int, RValue&, RValue*) {
    Window_Default();
}
void F_window_get_x(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // Each getter calls Window_Client() on its own and returns a single field of it.
    r.SetReal(Window_Client().x);
}
void F_window_get_y(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(Window_Client().y);
}
void F_window_get_width(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(Window_Client().width);
}
void F_window_get_height(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(Window_Client().height);
}

// ---- region ----

void F_window_set_region_size(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Width and height are rounded to integers, and the third argument is read as a flag.
    Window_SetRegionSize(ArgInt(a, 0), ArgInt(a, 1), ArgFlag(a, 2));
}
void F_window_get_region_width(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // Region width and height are read back from WindowState.
    r.SetReal(WindowState().regionWidth);
}
void F_window_get_region_height(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(WindowState().regionHeight);
}
void F_window_set_region_scale(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The scale keeps its real value, unlike the region size, which is rounded.
    Window_SetRegionScale(a[0].Real(), ArgFlag(a, 1));
}
void F_window_get_region_scale(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(WindowState().regionScale);
}

// ---- mouse ----

void F_window_mouse_get_x(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // x and y start at 0, which is the value returned if the call does not write them.
    int32_t x = 0, y = 0;
    Window_MouseInClient(x, y);
    // Both coordinates are fetched but only one is returned, so the x and y getters each make
    // their own call.
    r.SetReal(x);
}
void F_window_mouse_get_y(CInstance*, CInstance*, int, RValue& r, RValue*) {
    int32_t x = 0, y = 0;
    Window_MouseInClient(x, y);
    r.SetReal(y);
}
void F_window_mouse_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetMouseInClient(ArgInt(a, 0), ArgInt(a, 1));
}
void F_window_view_mouse_get_x(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    int32_t x = 0, y = 0;
    // The view index comes from argument 0 through ArgInt.
    Window_ViewMouse(ArgInt(a, 0), x, y);
    r.SetReal(x);
}
void F_window_view_mouse_get_y(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    int32_t x = 0, y = 0;
    Window_ViewMouse(ArgInt(a, 0), x, y);
    r.SetReal(y);
}
void F_window_view_mouse_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The coordinates are passed as unrounded reals.
    Window_SetViewMouse(ArgInt(a, 0), a[1].Real(), a[2].Real());
}
void F_window_views_mouse_get_x(CInstance*, CInstance*, int, RValue& r, RValue*) {
    int32_t x = 0, y = 0;
    Window_ViewsMouse(x, y);
    r.SetReal(x);
}
void F_window_views_mouse_get_y(CInstance*, CInstance*, int, RValue& r, RValue*) {
    int32_t x = 0, y = 0;
    Window_ViewsMouse(x, y);
    r.SetReal(y);
}
void F_window_views_mouse_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_SetViewsMouse(a[0].Real(), a[1].Real());
}

// The pixel under a room point of the view being drawn, as a game colour.
void F_draw_getpixel(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    double x = 0, y = 0;
    // Converts the room point through the view currently being drawn into region coordinates, then
    // grabs a 1x1 image at the rounded position.
    Window_ViewToRegion(World().viewCurrent, a[0].Real(), a[1].Real(), x, y);
    const std::optional<TBitmap32> image =
        Display_GrabImage(RoundToInt32(x), RoundToInt32(y), 1, 1);
    // A failed grab or an empty bitmap returns 0.
    if (!image || image->pixels.empty()) {
        r.SetReal(0);
        return;
    }
    const uint32_t w = image->pixels[0];
    // Swaps the lowest and third bytes, keeps the middle byte and drops the top byte. For example,
    // 0x00112233 gives 0x11 | 0x2200 | 0x330000, which is 0x332211.
    r.SetReal(double(((w >> 16) & 0xFF) | (w & 0xFF00) | ((w & 0xFF) << 16)));
}

// ---- display ----

// A mode request from arguments; a field below 1 is left as it is.
platform::RDisplayMode Mode(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    // The argument order is width, height, frequency, depth, but the struct is filled as width,
    // height, depth, frequency. That is why display_set_frequency passes its value third and
    // display_set_colordepth passes it fourth.
    return platform::RDisplayMode{width, height, depth, frequency};
}

void SetMode(RValue& r, const platform::RDisplayMode& mode) {
    // Returns SetDisplayMode's success, and the device is reset afterwards whether or not it
    // succeeded.
    SetBool(r, Window_Platform().SetDisplayMode(mode));
    Display_ResetDevice();
}

void F_display_get_width(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(Window_ScreenWidth());
}
void F_display_get_height(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(Window_ScreenHeight());
}
void F_display_get_colordepth(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // Reads the current mode from the platform on each call.
    r.SetReal(Window_Platform().DisplayMode().bitsPerPixel);
}
void F_display_get_frequency(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(Window_Platform().DisplayMode().frequency);
}
void F_display_set_size(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // Frequency and depth are passed as 0, so only the size is requested.
    SetMode(r, Mode(ArgInt(a, 0), ArgInt(a, 1), 0, 0));
}
void F_display_set_colordepth(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    SetMode(r, Mode(0, 0, 0, ArgInt(a, 0)));
}
void F_display_set_frequency(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    SetMode(r, Mode(0, 0, ArgInt(a, 0), 0));
}
void F_display_set_all(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    SetMode(r, Mode(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3)));
}
void F_display_test_all(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // Only tests the mode; nothing is changed and the device is not reset.
    SetBool(r, Window_Platform().TestDisplayMode(
                   Mode(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3))));
}
void F_display_reset(CInstance*, CInstance*, int, RValue&, RValue*) {
    // Follows the same order as SetMode: the platform mode first, then the device reset.
    Window_Platform().ResetDisplayMode();
    Display_ResetDevice();
}
void F_display_mouse_get_x(CInstance*, CInstance*, int, RValue& r, RValue*) {
    int32_t x = 0, y = 0;
    // Reads the platform's mouse position, unlike the window_mouse functions, which go through the
    // client area.
    Window_Platform().MousePosition(x, y);
    r.SetReal(x);
}
void F_display_mouse_get_y(CInstance*, CInstance*, int, RValue& r, RValue*) {
    int32_t x = 0, y = 0;
    Window_Platform().MousePosition(x, y);
    r.SetReal(y);
}
void F_display_mouse_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Window_Platform().SetMousePosition(ArgInt(a, 0), ArgInt(a, 1));
}

// ---- screen ----

void F_set_synchronization(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetVerticalSync(ArgFlag(a, 0));
}
void F_set_automatic_draw(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Only stores the flag in the world state.
    World().automaticDraw = ArgFlag(a, 0);
}
void F_screen_redraw(CInstance*, CInstance*, int, RValue&, RValue*) {
    // Draws the room, presents the frame, then begins the next scene, so drawing that follows
    // still has a scene to go into.
    Screen_DrawRoom();
    Display_PresentFrame();
    Display_BeginScene();
}
void F_screen_refresh(CInstance*, CInstance*, int, RValue&, RValue*) {
    Display_Refresh();
}
void F_screen_wait_vsync(CInstance*, CInstance*, int, RValue&, RValue*) {
    // waitVerticalBlank is checked before it is called, so nothing happens when it is empty.
    if (Display().waitVerticalBlank) Display().waitVerticalBlank();
}

const RFunctionImpl kWindowFunctions[] = {
    {"window_set_visible", F_window_set_visible},
    {"window_get_visible", F_window_get_visible},
    {"window_set_fullscreen", F_window_set_fullscreen},
    {"window_get_fullscreen", F_window_get_fullscreen},
    {"window_set_showborder", F_window_set_showborder},
    {"window_get_showborder", F_window_get_showborder},
    {"window_set_showicons", F_window_set_showicons},
    {"window_get_showicons", F_window_get_showicons},
    {"window_set_stayontop", F_window_set_stayontop},
    {"window_get_stayontop", F_window_get_stayontop},
    {"window_set_sizeable", F_window_set_sizeable},
    {"window_get_sizeable", F_window_get_sizeable},
    {"window_set_caption", F_window_set_caption},
    {"window_get_caption", F_window_get_caption},
    {"window_set_cursor", F_window_set_cursor},
    {"window_get_cursor", F_window_get_cursor},
    {"window_set_color", F_window_set_color},
    {"window_get_color", F_window_get_color},
    {"window_set_position", F_window_set_position},
    {"window_set_size", F_window_set_size},
    {"window_set_rectangle", F_window_set_rectangle},
    {"window_center", F_window_center},
    {"window_default", F_window_default},
    {"window_get_x", F_window_get_x},
    {"window_get_y", F_window_get_y},
    {"window_get_width", F_window_get_width},
    {"window_get_height", F_window_get_height},
    {"window_set_region_size", F_window_set_region_size},
    {"window_get_region_width", F_window_get_region_width},
    {"window_get_region_height", F_window_get_region_height},
    {"window_set_region_scale", F_window_set_region_scale},
    {"window_get_region_scale", F_window_get_region_scale},
    {"window_mouse_get_x", F_window_mouse_get_x},
    {"window_mouse_get_y", F_window_mouse_get_y},
    {"window_mouse_set", F_window_mouse_set},
    {"window_view_mouse_get_x", F_window_view_mouse_get_x},
    {"window_view_mouse_get_y", F_window_view_mouse_get_y},
    {"window_view_mouse_set", F_window_view_mouse_set},
    {"window_views_mouse_get_x", F_window_views_mouse_get_x},
    {"window_views_mouse_get_y", F_window_views_mouse_get_y},
    {"window_views_mouse_set", F_window_views_mouse_set},
    {"draw_getpixel", F_draw_getpixel},
    {"display_get_width", F_display_get_width},
    {"display_get_height", F_display_get_height},
    {"display_get_colordepth", F_display_get_colordepth},
    {"display_get_frequency", F_display_get_frequency},
    {"display_set_size", F_display_set_size},
    {"display_set_colordepth", F_display_set_colordepth},
    {"display_set_frequency", F_display_set_frequency},
    {"display_set_all", F_display_set_all},
    {"display_test_all", F_display_test_all},
    {"display_reset", F_display_reset},
    {"display_mouse_get_x", F_display_mouse_get_x},
    {"display_mouse_get_y", F_display_mouse_get_y},
    {"display_mouse_set", F_display_mouse_set},
    {"set_synchronization", F_set_synchronization},
    {"set_automatic_draw", F_set_automatic_draw},
    {"screen_redraw", F_screen_redraw},
    {"screen_refresh", F_screen_refresh},
    {"screen_wait_vsync", F_screen_wait_vsync},
};

// A separate table holding only set_application_title, handed out through WindowMiscFunctions.
const RFunctionImpl kWindowMiscFunctions[] = {
    {"set_application_title", F_set_application_title},
};

} // namespace

std::span<const RFunctionImpl> WindowFunctions() {
    return kWindowFunctions;
}

std::span<const RFunctionImpl> WindowMiscFunctions() {
    return kWindowMiscFunctions;
}

} // namespace quarrow
