/*
 * Reads and writes the game information chunk: a version integer, then one compressed block whose
 * fields must follow the same order in both directions.
 */
#include "data/Help_Main.h"

namespace quarrow {

bool ReadGameInfoChunk(CStream& s, CGameInfo& info) {
    // A version mismatch returns false before anything in info changes. Info is not reset, so its
    // fields keep their earlier values until each one is overwritten.
    if (s.ReadInteger() != kGameInfoVersion) return false;
    CStream block = s.ReadCompressedStream();
    info.backgroundColor = block.ReadInteger();
    info.showInGameWindow = block.ReadBoolean();
    info.caption = block.ReadString();
    info.left = block.ReadInteger();
    info.top = block.ReadInteger();
    info.width = block.ReadInteger();
    info.height = block.ReadInteger();
    info.showBorder = block.ReadBoolean();
    info.sizeable = block.ReadBoolean();
    info.stayOnTop = block.ReadBoolean();
    info.freezeGame = block.ReadBoolean();
    // The rich text is a nested stream inside the block, taken as raw bytes.
    info.text = std::move(block.ReadStream().Bytes());
    return true;
}

void WriteGameInfoChunk(CStream& s, const CGameInfo& info) {
    s.WriteInteger(kGameInfoVersion);
    CStream block;
    block.WriteInteger(info.backgroundColor);
    block.WriteBoolean(info.showInGameWindow);
    block.WriteString(info.caption);
    block.WriteInteger(info.left);
    block.WriteInteger(info.top);
    block.WriteInteger(info.width);
    block.WriteInteger(info.height);
    block.WriteBoolean(info.showBorder);
    block.WriteBoolean(info.sizeable);
    block.WriteBoolean(info.stayOnTop);
    block.WriteBoolean(info.freezeGame);
    block.WriteStream(CStream(info.text));
    s.WriteCompressedStream(block);
}

} // namespace quarrow
