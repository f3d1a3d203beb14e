// The dialogs' state in one object: the message box's and the highscore table's settings, the
// answers file, the error form's memo, the fonts the dialogs draw with and what the runner
// lends them (the desktop's events, the clipboard). Its user makes one (the runner for each
// game run, a test for itself); while it lives it is the current one, and destroying it is the
// reset.
#pragma once

#include "forms/Forms_Answers.h"
#include "platform/Platform_Window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarrow {

class CFont;

// A font of a dialog as the scripts set it: style 0 normal, 1 bold, 2 italic, 3 both.
struct RFormFont {
    std::string name;
    int32_t size = 10;
    int32_t color = 0;
    int32_t style = 0;
    bool operator==(const RFormFont&) const = default;
};

struct RMessageSettings {
    int32_t x = -1, y = -1;
    int32_t width = -1, height = -1;
    bool captionShown = false;
    std::string caption;
    int32_t alpha = 255;
    int32_t background = -1;   // a background resource; -1 the built-in picture
    int32_t buttonSprite = -1; // a sprite whose subimages 0, 1, 2 are the buttons; -1 built-in
    RFormFont textFont{"Arial", 12, 0xFFFFFF, 0};
    RFormFont buttonFont{"Arial", 10, 0x000000, 1};
    RFormFont inputFont{"Arial", 10, 0xFFFFFF, 0};
    int32_t mouseColor = 0x800000;
    int32_t inputColor = 3947580;
};

struct RHighscoreSettings {
    int32_t background = -1;
    bool border = true;
    int32_t windowColor = 15793151;
    int32_t newColor = 255;
    int32_t otherColor = 0;
    std::string fontName = "Times New Roman";
    int32_t fontSize = 12;
    int32_t fontStyle = 0;
    std::string caption = "Top Ten Players";
    std::string nobody = "<nobody>";
    std::string closeText = "press <Escape> to close";
};

struct RSplashSettings {
    bool main = true;  // in the game window
    double scale = -1; // 0 or less: fit
    int32_t color = 0;
    bool fullscreen = false;
    bool border = true;
    std::string caption;
    bool top = true;
    bool interrupt = true;
    bool cursor = true;
    int32_t x = -1, y = -1;
    int32_t width = 640, height = 480;
    bool adapt = true;
    bool stopKey = true, stopMouse = true;
    bool closeButton = true;
};

// What the runner lends the dialogs; unset members do nothing.
struct RFormsHost {
    bool headless = true;
    // Hands the desktop's pending events to a showing dialog.
    std::function<void(const platform::RWindowEvents&)> pump;
    // Shows the frame drawn so far, as the loop presents one (captures included).
    std::function<void()> present;
    // The desktop's clipboard (UTF-8); unset, the dialogs keep their own.
    std::function<bool(const std::string&)> setClipboard;
    std::function<std::string()> getClipboard;
    std::function<bool()> hasClipboard;
    // Writes a message that would be shown in a box (standard error).
    std::function<void(const std::string&)> showMessage;
};

class CForms {
  public:
    // Becomes the current one until it is destroyed; the one current before comes back then.
    CForms();
    ~CForms();
    CForms(const CForms&) = delete;
    CForms& operator=(const CForms&) = delete;

    RFormsHost host;
    CAnswers answers;
    RMessageSettings message;
    RHighscoreSettings highscore;
    RSplashSettings splash;
    // The game information's text once load_info replaced it.
    std::optional<std::vector<uint8_t>> infoText;
    // The error form's lines, kept until Clear is pressed.
    std::vector<std::string> errorMemo;
    // The clipboard without a desktop.
    std::string clipboard;
    // Set when a line of the answers file did not fit its dialog ("FILE:LINE: message"):
    // the run stops and says it.
    std::string stopMessage;
    // The dialog showing now (none: 0); a second one is refused.
    int32_t showing = 0;

    // The font of a dialog, made on first use; its texture lives while a dialog shows.
    CFont& Font(const RFormFont& font);
    // Frees the fonts' textures (the end of every dialog, and before the device goes).
    void FreeTextures();

  private:
    std::vector<std::pair<RFormFont, std::unique_ptr<CFont>>> fonts_;
    CForms* previous_;
};

// The current dialogs' state; there must be one.
CForms& Forms();
// Null while none exists.
CForms* CurrentForms();

} // namespace quarrow
