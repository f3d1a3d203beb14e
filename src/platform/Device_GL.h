// The display device on OpenGL 2.1 (compatibility profile, with framebuffer objects and
// first-vertex flat shading). Both kinds of context render into the same offscreen back
// buffer, RGB with 8 bits per channel and no alpha; a window only gets a copy of it.
#pragma once

#include "platform/Device.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace quarrow::platform {

// A device without any window: a surfaceless EGL context (Mesa) rendering into a back buffer
// of width x height. Null with `error` set when EGL or the context is not available.
std::unique_ptr<Device> CreateHeadlessDevice(int32_t width, int32_t height, std::string& error);

// A device drawing for `window`, which must have been made with SDL_WINDOW_OPENGL and must
// outlive the device. Present copies the back buffer into the window and shows it.
std::unique_ptr<Device> CreateWindowDevice(SDL_Window* window, int32_t width, int32_t height,
                                           std::string& error);

// A device with an SDL window of its own, titled `title` (UTF-8) and sized to show
// windowWidth x windowHeight pixels; the window closes with the device.
std::unique_ptr<Device> OpenWindowDevice(const std::string& title, int32_t windowWidth,
                                         int32_t windowHeight, int32_t width, int32_t height,
                                         std::string& error);

// The window's pixels as the last Present composed them (the back buffer's rectangle scaled
// into its place, black around it), as opaque 0xAARRGGBB words with rows from the top; false
// for a device without a window or before its first Present.
bool ReadWindow(Device& device, int32_t& width, int32_t& height, std::vector<uint32_t>& out);

// How many draw calls the device has given GL since it was made (consecutive quads and
// triangle lists of one state go as one); 0 for a device of another kind.
uint64_t GLDrawCalls(const Device& device);

} // namespace quarrow::platform
