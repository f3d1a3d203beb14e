// A borderless window that shows one picture, such as the loading form: placed in screen
// coordinates, optionally with a colour that is see-through and with an opacity.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quarrow::platform {

class PictureWindow {
  public:
    virtual ~PictureWindow() = default;
    // Shows w x h pixels (0xAARRGGBB, rows from the top; alpha ignored) and lets the desktop
    // repaint.
    virtual void Show(const uint32_t* pixels, int32_t width, int32_t height) = 0;
};

struct RPictureWindowOptions {
    int32_t x = 0, y = 0, width = 1, height = 1;
    // 0x00RRGGBB pixels of this colour are see-through.
    std::optional<uint32_t> transparent;
    int32_t alpha = 255;
};

// Null with `error` set when there is no desktop to show it on.
std::unique_ptr<PictureWindow> CreatePictureWindow(const RPictureWindowOptions& options,
                                                   std::string& error);

// The size of the first display; false when there is no desktop.
bool DesktopSize(int32_t& width, int32_t& height);

} // namespace quarrow::platform
