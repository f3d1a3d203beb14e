// The error form: the run-time errors so far in a list, with Abort, Ignore (when the error
// allows it), Copy to the clipboard and Clear.
#pragma once

#include "forms/Forms_Modal.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

inline constexpr int32_t kErrorFormWidth = 499, kErrorFormHeight = 361;

// An empty line, a line of 43 underscores, then the text's lines (split at carriage returns,
// line feeds dropped).
void ErrorForm_Append(std::vector<std::string>& memo, const std::string& text);
// The memo as one text for the clipboard.
std::string ErrorForm_Text(const std::vector<std::string>& memo);

enum class EErrorButton : int32_t { None = -1, Abort = 0, Ignore = 1, Copy = 2, Clear = 3 };

class TErrorForm final : public IModalDialog {
  public:
    explicit TErrorForm(bool allowIgnore) : allowIgnore_(allowIgnore) {}
    void Draw() override;
    void Key(int32_t vk, bool alt) override;
    void Char(uint8_t) override {}
    void MouseMove(int32_t x, int32_t y) override;
    void MouseButton(int32_t x, int32_t y, bool down) override;
    void CloseRequest() override;

    // The form and its four buttons (Ignore's is empty when it is not offered).
    RFormRect Frame() const;
    std::array<RFormRect, 4> Buttons() const;
    void Press(EErrorButton button);

    bool abort = true;

  private:
    bool allowIgnore_;
    int32_t over_ = -1;
};

// Shows the text in the form: true when the answer is Abort (closing it counts as Abort).
bool ErrorForm_Show(const std::string& text, bool allowIgnore);

} // namespace quarrow
