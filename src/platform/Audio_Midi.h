// Standard MIDI files: our reader turns a file into timed channel events, and the synthesiser
// (FluidSynth with the General MIDI sound font) plays them into a buffer.
#pragma once

#include "platform/Audio_Mixer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quarrow::platform {

struct RMidiEvent {
    int64_t micros = 0; // from the start, at the file's own tempo
    uint8_t status = 0; // a channel message (0x80 .. 0xEF)
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct RMidiSong {
    std::vector<RMidiEvent> events; // in time order
    int64_t lengthMicros = 0;       // the end of the longest track
};

// False when the bytes are not a MIDI file of format 0 or 1 that we can read whole.
bool ReadMidiFile(std::span<const uint8_t> bytes, RMidiSong& song);

// The song played at `tempo` times its speed (0.01 .. 100), at most `maxFrames` of it; null
// without a sound font.
std::shared_ptr<AudioBuffer> RenderMidi(const RMidiSong& song, double tempo,
                                        int64_t maxFrames = kMaxDecodedFrames);

// What a test writes: one track of format 0, 480 ticks a quarter note.
struct RMidiNote {
    int32_t startTick = 0;
    int32_t lengthTicks = 0;
    uint8_t key = 60;
    uint8_t velocity = 100;
    uint8_t program = 0;
};
std::vector<uint8_t> WriteMidiFile(const std::vector<RMidiNote>& notes, int32_t microsPerQuarter);

} // namespace quarrow::platform
