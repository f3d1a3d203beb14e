// The game information: its text and how its window looks, as stored in the game data. The
// form that shows it is configured from these fields by the forms code.
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

inline constexpr int32_t kGameInfoVersion = 800;

// Defaults other than the caption only serve a game that carries no information of its own.
struct CGameInfo {
    int32_t backgroundColor = 0xFFFFFF; // of the text area
    bool showInGameWindow = false;      // inside the game window instead of a window of its own
    std::string caption = "Game Information";
    int32_t left = -1; // negative: centred on that axis
    int32_t top = -1;
    int32_t width = 600;
    int32_t height = 400;
    bool showBorder = true;
    bool sizeable = true;
    bool stayOnTop = false;
    bool freezeGame = true;    // the game pauses while the information is shown
    std::vector<uint8_t> text; // rich text

    bool operator==(const CGameInfo&) const = default;
};

// Version 800, then one compressed block with the fields.
bool ReadGameInfoChunk(CStream& s, CGameInfo& info);
void WriteGameInfoChunk(CStream& s, const CGameInfo& info);

} // namespace quarrow
