/*
 * Reads and writes trigger records and the chunk that holds them. In the chunk, each slot is its
 * own zlib block that starts with a presence flag and, when the flag is set, goes on with one
 * CTrigger record.
 */
#include "data/Trigger_Class.h"

namespace quarrow {

bool CTrigger::Read(CStream& s) {
    *this = CTrigger();
    // The fields are reset before reading, so a version mismatch leaves a default trigger.
    if (s.ReadInteger() != kVersion) return false;
    name = s.ReadString();
    condition = s.ReadString();
    moment = s.ReadInteger();
    constantName = s.ReadString();
    return true;
}

void CTrigger::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(name);
    s.WriteString(condition);
    s.WriteInteger(moment);
    s.WriteString(constantName);
}

bool ReadTriggerChunk(CStream& s, std::vector<std::unique_ptr<CTrigger>>& triggers) {
    triggers.clear();
    if (s.ReadInteger() != kTriggerChunkVersion) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, 4); // each slot is at least its block length
    for (int32_t i = 0; i < n; ++i) {
        CStream slot = s.ReadCompressedStream();
        if (!slot.ReadBoolean()) {
            triggers.push_back(nullptr);
            continue;
        }
        auto trigger = std::make_unique<CTrigger>();
        // Returns at once, leaving triggers with only the slots read before this one.
        if (!trigger->Read(slot)) return false;
        triggers.push_back(std::move(trigger));
    }
    return true;
}

void WriteTriggerChunk(CStream& s, const std::vector<std::unique_ptr<CTrigger>>& triggers) {
    s.WriteInteger(kTriggerChunkVersion);
    s.WriteInteger(int32_t(triggers.size()));
    for (const auto& trigger : triggers) {
        CStream slot;
        // An empty slot is still written, as a block holding only a false flag, so later slots
        // keep their positions.
        slot.WriteBoolean(trigger != nullptr);
        if (trigger) trigger->Write(slot);
        s.WriteCompressedStream(slot);
    }
}

} // namespace quarrow
