// The inverse of the loader: game data bytes from a CGameData, and the executable layout.
#pragma once

#include "data/Game_Data.h"
#include "data/Support_Stream.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quarrow {

struct WriterOptions {
    // Seeds the scrambling table and the padding counts; the same seed gives the same bytes.
    uint32_t seed = 1;
};

// The game data from the signature on.
CStream WriteGameData(const CGameData& game, const WriterOptions& options = {});

// The resource body before scrambling; `rng` chooses the padding.
CStream WriteGameBody(const CGameData& game, std::mt19937& rng);

// The scrambled block of `plain`, with the permutation `table` and the two padding runs.
void WriteScrambledStream(CStream& out, const std::vector<uint8_t>& plain,
                          const std::array<uint8_t, 256>& table, int32_t padA, int32_t padB);

// Offset at which game data can follow `prefix`: the first probe offset at or after its end
// such that no earlier probe offset reads as the signature. -1 when an earlier one already
// does (the prefix cannot carry a game).
int64_t GameDataOffsetAfter(const std::vector<uint8_t>& prefix);

// `prefix` (an executable, or nothing), zero padding up to a valid probe offset, then the game
// data. Fails (false, with `error` set) when the prefix cannot carry game data.
bool WriteGameFile(const CGameData& game, const std::vector<uint8_t>& prefix,
                   std::vector<uint8_t>& out, std::string& error,
                   const WriterOptions& options = {});

} // namespace quarrow
