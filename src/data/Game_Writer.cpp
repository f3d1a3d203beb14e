/*
 * Serializes a CGameData into game data bytes and appends them to an executable prefix.
 * WriteGameData writes the plain header, then WriteGameBody builds the resource body, which
 * WriteScrambledStream encodes with a shuffled table. One mt19937 seeded from WriterOptions drives
 * the table shuffle, the body padding and the two pad counts, in that order, so the same seed and
 * data give the same bytes. WriteGameFile places the result at the offset GameDataOffsetAfter
 * finds.
 */
#include "data/Game_Writer.h"

#include "data/Runner_Load.h"

#include <cstring>
#include <numeric>
#include <random>

namespace quarrow {

namespace {

// Each slot becomes its own compressed stream holding an existence flag, then the name and record
// for a filled slot, so holes keep their index.
template <class T, class WriteFn>
void WriteSlotChunk(CStream& body, const CResourceList<T>& list, int32_t version, WriteFn write) {
    body.WriteInteger(version);
    body.WriteInteger(list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        CStream slot;
        slot.WriteBoolean(list.Exists(i));
        if (list.Exists(i)) {
            slot.WriteString(list.Name(i));
            write(*list.Get(i), slot);
        }
        body.WriteCompressedStream(slot);
    }
}

} // namespace

CStream WriteGameBody(const CGameData& game, std::mt19937& rng) {
    CStream body;
    // Zero to seven random integers lead the body, preceded by their count so a reader can skip
    // them.
    int32_t padding = int32_t(rng() % 8);
    body.WriteInteger(padding);
    for (int32_t i = 0; i < padding; ++i) body.WriteInteger(int32_t(rng()));
    body.WriteBoolean(true);
    body.WriteInteger(game.gameId);
    body.WriteBytes(game.multiplayerId.data(), game.multiplayerId.size());

    auto plain = [](const auto& record, CStream& s) { record.Write(s); };
    WriteExtensionChunk(body, game.extensions);
    WriteTriggerChunk(body, game.triggers);
    WriteConstantChunk(body, game.constants);
    WriteSlotChunk(body, game.sounds, 800, plain);
    WriteSlotChunk(body, game.sprites, 800, plain);
    WriteSlotChunk(body, game.backgrounds, 800, plain);
    WriteSlotChunk(body, game.paths, 800, plain);
    WriteSlotChunk(body, game.scripts, 800, plain);
    WriteSlotChunk(body, game.fonts, 800, plain);
    WriteSlotChunk(body, game.timelines, 800, plain);
    WriteSlotChunk(body, game.objects, 800, plain);
    WriteSlotChunk(body, game.rooms, 800, plain);
    body.WriteInteger(game.lastInstanceId);
    body.WriteInteger(game.lastTileId);
    WriteIncludedFileChunk(body, game.includedFiles);
    WriteGameInfoChunk(body, game.gameInfo);
    WriteLibraryCodeChunk(body, game.libraryCode);
    WriteRoomOrderChunk(body, game.roomOrder);
    return body;
}

void WriteScrambledStream(CStream& out, const std::vector<uint8_t>& plain,
                          const std::array<uint8_t, 256>& table, int32_t padA, int32_t padB) {
    std::vector<uint8_t> m = plain;
    const size_t n = m.size();
    // The reader's passes undone in reverse order: exchanges rising, then the chained
    // substitution rising, each byte against its already encoded predecessor.
    for (size_t i = 0; i < n; ++i) {
        size_t t = table[i % 256];
        // The index is clamped at 0: with table[3] = 5, byte 3 trades places with byte 0.
        size_t j = i >= t ? i - t : 0;
        std::swap(m[i], m[j]);
    }
    // Byte 0 passes unsubstituted, since the chain starts at 1.
    for (size_t i = 1; i < n; ++i) m[i] = table[(m[i] + m[i - 1] + i) % 256];

    out.WriteInteger(padA);
    out.WriteInteger(padB);
    for (int32_t i = 0; i < padA; ++i) out.WriteInteger(i * 7919);
    // The table is stored between the two filler runs, so a reader gets the permutation it needs
    // to decode.
    out.WriteBytes(table.data(), table.size());
    for (int32_t i = 0; i < padB; ++i) out.WriteInteger(i * 104729);
    out.WriteInteger(int32_t(n));
    out.WriteBytes(m.data(), n);
}

CStream WriteGameData(const CGameData& game, const WriterOptions& options) {
    std::mt19937 rng(options.seed);
    CStream out;
    out.WriteInteger(kGameSignature);
    out.WriteInteger(800);
    out.WriteBoolean(game.debug);
    game.settings.Write(out);
    out.WriteString(game.libraryName);
    CStream library(game.library);
    out.WriteCompressedStream(library);

    std::array<uint8_t, 256> table;
    std::iota(table.begin(), table.end(), uint8_t(0));
    std::shuffle(table.begin(), table.end(), rng);
    CStream body = WriteGameBody(game, rng);
    // The pad counts are drawn after the body, so any change in how many numbers the body consumes
    // changes them too.
    WriteScrambledStream(out, body.Bytes(), table, int32_t(rng() % 16), int32_t(rng() % 16));
    return out;
}

int64_t GameDataOffsetAfter(const std::vector<uint8_t>& prefix) {
    size_t p = kFirstProbeOffset;
    for (; p < prefix.size(); p += kProbeStep) {
        // Bytes past the prefix are the zero padding.
        uint8_t word[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < 4 && p + k < prefix.size(); ++k) word[k] = prefix[p + k];
        int32_t v;
        std::memcpy(&v, word, 4);
        // If a probe inside the prefix already reads as the signature, a loader would find the
        // wrong start, so no offset is offered.
        if (v == kGameSignature) return -1;
    }
    // The loop stops at the first probe at or past the prefix end, so the returned offset is never
    // below prefix.size().
    return int64_t(p);
}

bool WriteGameFile(const CGameData& game, const std::vector<uint8_t>& prefix,
                   std::vector<uint8_t>& out, std::string& error, const WriterOptions& options) {
    int64_t offset = GameDataOffsetAfter(prefix);
    if (offset < 0) {
        error = "the runner executable already reads as carrying a game";
        return false;
    }
    CStream data = WriteGameData(game, options);
    out = prefix;
    // This only grows the buffer, since offset is at least the prefix size; the gap is filled with
    // zeros.
    out.resize(size_t(offset), 0);
    out.insert(out.end(), data.Bytes().begin(), data.Bytes().end());
    return true;
}

} // namespace quarrow
