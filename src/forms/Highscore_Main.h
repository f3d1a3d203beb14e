// The highscore table: ten places kept only in the settings store under the game's id (every
// read and write goes there), the window that shows it and takes a new entry's name, and the
// table drawn into the room.
#pragma once

#include "forms/Forms_Modal.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

inline constexpr int32_t kHighscorePlaces = 10;
// Names longer than this are cut when written, so that reading never decodes more than
// 256 bytes.
inline constexpr size_t kHighscoreNameLimit = 240;

struct RHighscoreEntry {
    std::string name;
    int32_t value = 0;
    bool operator==(const RHighscoreEntry&) const = default;
};

// The stored text of an entry: 16 bytes of the value then the name, each byte offset by an
// amount mixed from its position and the game id, written as two letters.
std::string Highscore_Encode(int32_t gameId, std::string_view name, int32_t value);
// False when the text is no entry (odd length, a foreign letter, fewer than 16 bytes).
bool Highscore_Decode(int32_t gameId, std::string_view text, RHighscoreEntry& entry);

// The store's key of the current game's table.
std::string Highscore_Key();
// A place outside 1 .. 10, or one never written, reads as the nobody string and 0.
RHighscoreEntry Highscore_Read(int32_t place);
void Highscore_Write(int32_t place, std::string_view name, int32_t value);
// Inserts below every place whose value is not smaller; the place taken, 0 when none.
// Places move down from the bottom up, so that a crash part way leaves every entry stored
// at least once.
int32_t Highscore_Add(std::string_view name, int32_t value);
void Highscore_Clear();
// The window for `score`: a new entry is named in it and written when it closes.
void Highscore_Show(int32_t score);
// Ten rows between y1 and y2 in the current drawing font and colour, values right-aligned
// to x2.
void Highscore_Draw(double x1, double y1, double x2, double y2);

inline constexpr int32_t kScoreFormWidth = 360, kScoreFormHeight = 400;

class TScoreForm final : public IModalDialog {
  public:
    explicit TScoreForm(int32_t newPlace);
    void Draw() override;
    void Key(int32_t vk, bool alt) override;
    void Char(uint8_t c) override;
    void MouseMove(int32_t, int32_t) override {}
    void MouseButton(int32_t, int32_t, bool) override {}
    void CloseRequest() override { done = true; }

    // The client area, below the caption bar when the border is on.
    RFormRect Client() const;
    // Row N (1 .. 10): the rank, name and score labels in the client area.
    static std::array<RFormRect, 3> Row(int32_t n);

    int32_t newPlace;
    std::string typed;

  private:
    std::array<RHighscoreEntry, kHighscorePlaces> table_;
};

} // namespace quarrow
