// The message box of messages, questions, custom buttons and text input: its layout, its keys
// and its drawing with the settings the scripts gave it.
#pragma once

#include "forms/Forms_Modal.h"
#include "forms/Forms_State.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarrow {

// The built-in pictures' sizes and the caption bar's height.
inline constexpr int32_t kMessageWidth = 360;
inline constexpr int32_t kButtonWidth = 80, kButtonHeight = 24;
inline constexpr int32_t kCaptionBar = 20;

// What the layout measures.
struct RMessageMetrics {
    int32_t pictureWidth = kMessageWidth; // the background picture's width
    int32_t buttonWidth = kButtonWidth, buttonHeight = kButtonHeight;
    int32_t editHeight = 0;
    int32_t screenWidth = 0, screenHeight = 0; // the drawing region
    // The label's height when wrapped at `width`.
    std::function<int32_t(int32_t width)> labelHeight;
};

// Rectangles in drawing-region pixels; `client` is the form without its caption bar.
struct RMessageLayout {
    RFormRect frame;
    RFormRect client;
    RFormRect label;
    std::array<RFormRect, 3> buttons;
    RFormRect edit;
};

RMessageLayout Message_Layout(const RMessageSettings& s, const RMessageMetrics& m, bool input);

// The button a key chooses (1 to 3), 0 for Esc, -1 for none.
int32_t Message_KeyChoice(const std::array<std::string, 3>& captions, bool input, int32_t vk,
                          bool alt);

// The form as the scripts' message functions show it.
class TMessageForm final : public IModalDialog {
  public:
    TMessageForm(std::string text, std::array<std::string, 3> captions, bool input,
                 std::string edit);

    void Draw() override;
    void Key(int32_t vk, bool alt) override;
    void Char(uint8_t c) override;
    void MouseMove(int32_t x, int32_t y) override;
    void MouseButton(int32_t x, int32_t y, bool down) override;
    void CloseRequest() override;

    // Where it sits with the current settings, fonts and drawing region.
    RMessageLayout Layout() const;

    int32_t result = 0;
    std::string edit;
    bool selected = true;

  private:
    void Choose(int32_t button);

    std::string text_;
    std::array<std::string, 3> captions_;
    bool input_;
    int32_t over_ = 0, pressed_ = 0;
};

// The message box with buttons of these captions (an empty one is hidden): the number of the
// chosen button, 0 when closed with Esc.
int32_t Message_Show(std::string_view text, const std::array<std::string, 3>& captions);
// The input box with `def` proposed: the text it holds when closed.
std::string Message_Input(std::string_view text, std::string_view def);

} // namespace quarrow
