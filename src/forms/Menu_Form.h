// Pop-up menus: items split at "|", "-" a separator without a number, accelerator keys
// assigned in order, shown at a position in the game window.
#pragma once

#include "forms/Forms_Modal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct RMenuItem {
    std::string caption; // as shown
    int32_t number = -1; // -1 for a separator
    uint8_t accelerator = 0;
};

std::vector<RMenuItem> Menu_Items(std::string_view text);

struct RMenuLayout {
    RFormRect frame;
    std::vector<RFormRect> rows; // one per item, separators included
};

// Each item `itemHeight` high (a separator kSeparatorHeight), as wide as the widest caption
// plus margins, kept inside the drawing region of screenW x screenH.
inline constexpr int32_t kSeparatorHeight = 7;
RMenuLayout Menu_Layout(const std::vector<RMenuItem>& items, int32_t x, int32_t y, int32_t widest,
                        int32_t itemHeight, int32_t screenW, int32_t screenH);

class TPopupMenu final : public IModalDialog {
  public:
    TPopupMenu(std::vector<RMenuItem> items, int32_t x, int32_t y);
    void Draw() override;
    void Key(int32_t vk, bool alt) override;
    void Char(uint8_t) override {}
    void MouseMove(int32_t x, int32_t y) override;
    void MouseButton(int32_t x, int32_t y, bool down) override;
    void CloseRequest() override;
    RMenuLayout Layout() const;

    int32_t result = -1;
    int32_t highlight = -1; // a row

  private:
    void Move(int32_t step);
    std::vector<RMenuItem> items_;
    int32_t x_, y_;
};

// The chosen item's number, -1 when the menu was dismissed.
int32_t Menu_Show(int32_t x, int32_t y, std::string_view text);

} // namespace quarrow
