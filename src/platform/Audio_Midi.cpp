/*
 * Reads standard MIDI files of format 0 or 1 into time-ordered channel events stamped in
 * microseconds. Renders such a song through FluidSynth into a stereo buffer, and writes simple
 * one-track files. ReadMidiFile checks the header and gives each track chunk its own bounded
 * CReader. It then merges all tracks by tick with a stable sort and converts ticks to time through
 * the tempo changes. RenderMidi renders audio up to each event's frame before applying that event.
 * Event count and duration are capped, so files past those caps fail.
 */
#include "platform/Audio_Midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace quarrow::platform {

namespace {

// One cap for all tracks of a file, since every track appends to the same vector.
constexpr size_t kMaxEvents = 4'000'000;
// As long as the longest sound we decode.
constexpr int64_t kMaxMicros = kMaxDecodedFrames / kAudioRate * 1'000'000;

class CReader {
  public:
    CReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // pos_ never exceeds n_, so the subtraction cannot wrap.
    bool Left(size_t k) const { return n_ - pos_ >= k; }
    size_t Pos() const { return pos_; }
    bool U8(uint8_t& v) {
        if (!Left(1)) return false;
        v = p_[pos_++];
        return true;
    }
    bool BE(int bytes, uint32_t& v) {
        if (!Left(size_t(bytes))) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | p_[pos_++];
        return true;
    }
    // A variable-length quantity: at most four bytes.
    bool Vlq(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!U8(b)) return false;
            // Seven bits a byte, high bit set on all but the last: 0x81 0x48 gives 200. A fifth
            // byte fails, which limits values to 28 bits.
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Skip(size_t k) {
        if (!Left(k)) return false;
        pos_ += k;
        return true;
    }

  private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
};

struct RTickEvent {
    uint64_t tick;
    uint32_t order; // file order, to keep simultaneous events in place
    bool tempo;
    uint32_t value; // the tempo in microseconds a quarter note
    RMidiEvent event;
};

// Takes its reader by value and appends events with absolute ticks. It raises `end` to the track's
// last tick and returns false on malformed or truncated data.
bool ReadTrack(CReader r, uint32_t trackIndex, std::vector<RTickEvent>& out, uint64_t& end) {
    uint64_t tick = 0;
    uint8_t running = 0;
    uint32_t order = trackIndex << 24;
    while (r.Left(1)) {
        uint32_t delta;
        if (!r.Vlq(delta)) return false;
        tick += delta;
        uint8_t status;
        if (!r.U8(status)) return false;
        if (status == 0xFF) {
            uint8_t type;
            uint32_t len;
            if (!r.U8(type) || !r.Vlq(len) || !r.Left(len)) return false;
            // Only a three-byte tempo event with a nonzero value is kept; other meta events are
            // skipped. End of track stops parsing even if bytes follow.
            if (type == 0x51 && len == 3) {
                uint32_t t = 0;
                if (r.BE(3, t) && t > 0) out.push_back({tick, order++, true, t, {}});
            } else {
                r.Skip(len);
            }
            if (type == 0x2F) break;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!r.Vlq(len) || !r.Skip(len)) return false;
            continue;
        }
        uint8_t d1 = 0, d2 = 0;
        // Running status: a data byte where a status belongs reuses the last channel status, and
        // it fails if none has been seen.
        if (status < 0x80) {
            if (!running) return false;
            d1 = status;
            status = running;
        } else {
            if (status >= 0xF0) return false; // no other system message belongs in a file
            running = status;
            if (!r.U8(d1)) return false;
        }
        const uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte; the other channel messages
        // carry two.
        if (kind != 0xC0 && kind != 0xD0 && !r.U8(d2)) return false;
        if (out.size() >= kMaxEvents) return false;
        // Data bytes are masked to 7 bits.
        out.push_back(
            {tick, order++, false, 0, {0, status, uint8_t(d1 & 0x7F), uint8_t(d2 & 0x7F)}});
    }
    end = std::max(end, tick);
    return true;
}

// A non-empty QUARROW_SOUNDFONT wins; otherwise the first of two fixed paths that exists, else
// null.
const char* SoundFont() {
    if (const char* env = std::getenv("QUARROW_SOUNDFONT"); env && *env) return env;
    static const char* const kFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                         "/usr/share/sounds/sf2/default-GM.sf2"};
    for (const char* f : kFonts) {
        struct stat st;
        if (::stat(f, &st) == 0) return f;
    }
    return nullptr;
}

void Quiet(int, const char*, void*) {}

} // namespace

bool ReadMidiFile(std::span<const uint8_t> bytes, RMidiSong& song) {
    song = RMidiSong{};
    CReader r(bytes.data(), bytes.size());
    uint32_t magic, headerLength, format, tracks, division;
    if (!r.BE(4, magic) || magic != 0x4D546864 || !r.BE(4, headerLength) || headerLength < 6 ||
        !r.BE(2, format) || !r.BE(2, tracks) || !r.BE(2, division) || !r.Skip(headerLength - 6))
        return false;
    // Format 2 is rejected, and a zero division would divide by zero in the tick conversion below.
    if (format > 1 || division == 0) return false;
    std::vector<RTickEvent> events;
    uint64_t end = 0;
    // t counts only MTrk chunks; chunks with other ids are skipped and don't use up a track.
    for (uint32_t t = 0; t < tracks;) {
        uint32_t id, length;
        if (!r.BE(4, id) || !r.BE(4, length) || !r.Left(length)) return false;
        if (id == 0x4D54726B) {
            // The track reader sees only this chunk's bytes, so a track cannot read into the next
            // chunk.
            CReader track(bytes.data() + r.Pos(), length);
            if (!ReadTrack(track, t, events, end)) return false;
            ++t;
        }
        r.Skip(length);
    }
    // Sorted by tick only; the stable sort keeps equal ticks in append order, which is track order
    // and then file order within a track.
    std::stable_sort(events.begin(), events.end(),
                     [](const RTickEvent& a, const RTickEvent& b) { return a.tick < b.tick; });
    // Ticks to microseconds through the tempo map; SMPTE time has no tempo.
    const bool smpte = division & 0x8000;
    // An SMPTE division's high byte holds negative frames per second, so 256 minus it is the rate:
    // 0xE728 gives 25 frames of 40 ticks, 1000 ticks a second.
    const double ticksPerSecond =
        smpte ? double(256 - (division >> 8)) * double(division & 0xFF) : 0;
    if (smpte && ticksPerSecond <= 0) return false;
    double micros = 0;
    uint64_t lastTick = 0;
    // Tempo before any tempo event: 500000 microseconds a quarter note.
    double tempo = 500000;
    // Adds the time since the last tick at the tempo in force, so a tempo change applies from its
    // own tick. With division 480, 960 ticks at 500000 add 1000000 microseconds; false once past
    // kMaxMicros.
    auto advance = [&](uint64_t tick) {
        const double ticks = double(tick - lastTick);
        micros += smpte ? ticks * 1e6 / ticksPerSecond : ticks * tempo / double(division);
        lastTick = tick;
        return micros <= double(kMaxMicros);
    };
    song.events.reserve(events.size());
    for (const RTickEvent& e : events) {
        if (!advance(e.tick)) return false;
        if (e.tempo) {
            tempo = e.value;
            continue;
        }
        RMidiEvent m = e.event;
        m.micros = int64_t(micros);
        song.events.push_back(m);
    }
    // The length runs to the last tick of any track, which may be later than the last event.
    if (!advance(std::max(end, lastTick))) return false;
    song.lengthMicros = int64_t(micros);
    return true;
}

std::shared_ptr<AudioBuffer> RenderMidi(const RMidiSong& song, double tempo, int64_t maxFrames) {
    const char* font = SoundFont();
    if (!font) return nullptr;
    tempo = std::clamp(tempo, 0.01, 100.0);
    // Higher tempo means earlier frames: at tempo 2, 1000000 microseconds land on frame kAudioRate
    // / 2. The result is capped at maxFrames clamped to 0..kMaxDecodedFrames.
    auto frameAt = [&](int64_t micros) {
        return std::min<int64_t>(std::clamp<int64_t>(maxFrames, 0, kMaxDecodedFrames),
                                 int64_t(std::llround(double(micros) / tempo * kAudioRate / 1e6)));
    };
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, Quiet, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kAudioRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    std::shared_ptr<AudioBuffer> out;
    // Without a synth or a loadable font the result stays null; the settings are still freed
    // below.
    if (synth && fluid_synth_sfload(synth, font, 1) != FLUID_FAILED) {
        out = std::make_shared<AudioBuffer>();
        const int64_t total = frameAt(song.lengthMicros);
        // Sized once from the song length; rendering never writes past it.
        out->samples.assign(size_t(total) * 2, 0.0f);
        int64_t at = 0;
        // Renders in 4096-frame pieces from `at`, clamped to the buffer end, so events past the
        // end still apply but add no audio.
        auto renderTo = [&](int64_t frame) {
            frame = std::min(frame, total);
            while (at < frame) {
                const int n = int(std::min<int64_t>(4096, frame - at));
                float* p = out->samples.data() + at * 2;
                // Left goes to even floats and right to odd floats of the same buffer, giving
                // interleaved stereo.
                fluid_synth_write_float(synth, n, p, 0, 2, p, 1, 2);
                at += n;
            }
        };
        for (const RMidiEvent& e : song.events) {
            // Each event is applied only after the audio before its frame is rendered, so it
            // sounds at its time.
            renderTo(frameAt(e.micros));
            const int ch = e.status & 0x0F;
            switch (e.status & 0xF0) {
            case 0x80:
                fluid_synth_noteoff(synth, ch, e.data1);
                break;
            case 0x90:
                fluid_synth_noteon(synth, ch, e.data1, e.data2);
                break;
            case 0xA0:
                fluid_synth_key_pressure(synth, ch, e.data1, e.data2);
                break;
            case 0xB0:
                fluid_synth_cc(synth, ch, e.data1, e.data2);
                break;
            case 0xC0:
                fluid_synth_program_change(synth, ch, e.data1);
                break;
            case 0xD0:
                fluid_synth_channel_pressure(synth, ch, e.data1);
                break;
            case 0xE0:
                // Two 7-bit bytes, low first, make the 14-bit bend value.
                fluid_synth_pitch_bend(synth, ch, e.data1 | e.data2 << 7);
                break;
            default:
                break;
            }
        }
        renderTo(total);
    }
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

std::vector<uint8_t> WriteMidiFile(const std::vector<RMidiNote>& notes, int32_t microsPerQuarter) {
    struct RTimed {
        int32_t tick;
        int order;
        std::vector<uint8_t> bytes;
    };
    std::vector<RTimed> timed;
    timed.push_back({0,
                     0,
                     {0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16),
                      uint8_t(microsPerQuarter >> 8), uint8_t(microsPerQuarter)}});
    int order = 1;
    int32_t end = 0;
    for (const RMidiNote& n : notes) {
        timed.push_back({n.startTick, order++, {0xC0, n.program}});
        timed.push_back({n.startTick, order++, {0x90, n.key, n.velocity}});
        // Note-offs get negative orders, so at equal ticks they sort before every event with a
        // positive or zero order; one note ends before another starts there.
        timed.push_back({n.startTick + n.lengthTicks, -order++, {0x80, n.key, 0}});
        end = std::max(end, n.startTick + n.lengthTicks);
    }
    // Note ends before starts at the same tick.
    std::stable_sort(timed.begin(), timed.end(), [](const RTimed& a, const RTimed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> track;
    // Variable-length quantity, most significant group first, continuation bit on all but the
    // last: 200 is written 0x81 0x48.
    auto vlq = [&](uint32_t v) {
        uint8_t buf[5];
        int n = 0;
        buf[n++] = uint8_t(v & 0x7F);
        while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
        while (n) track.push_back(buf[--n]);
    };
    int32_t last = 0;
    for (const RTimed& t : timed) {
        vlq(uint32_t(t.tick - last));
        last = t.tick;
        track.insert(track.end(), t.bytes.begin(), t.bytes.end());
    }
    // The final delta reaches the latest note end, where the end-of-track meta event goes.
    vlq(uint32_t(end - last));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file;
    const auto len = uint32_t(track.size());
    // Header length 6, format 0, one track, division 0x01E0 (480 ticks a quarter), then the track
    // chunk's tag and big-endian length.
    const uint8_t head[] = {'M',
                            'T',
                            'h',
                            'd',
                            0,
                            0,
                            0,
                            6,
                            0,
                            0,
                            0,
                            1,
                            0x01,
                            0xE0,
                            'M',
                            'T',
                            'r',
                            'k',
                            uint8_t(len >> 24),
                            uint8_t(len >> 16),
                            uint8_t(len >> 8),
                            uint8_t(len)};
    for (uint8_t b : head) file.push_back(b);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace quarrow::platform
