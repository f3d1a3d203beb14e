/*
 * Mixes voices of shared buffers into stereo float output, from the SDL audio callback or through
 * Render when no device is open. Public methods keep game-side voice and bus bookkeeping and queue
 * each change as an RCommand in a single-producer ring. Commands become visible only at Publish.
 * Each Mix applies pending commands, then sums each listed bus in 512-frame blocks through
 * processor, volume, pan and spatial gains, master gain and a limiter. Voices that end are
 * reported through a second ring, which Collect reads to free game-side slots and their buffers.
 */
#include "platform/Audio_Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace quarrow::platform {

namespace {

constexpr int kBlock = 512;
constexpr size_t kQueueSize = 8192; // commands; a power of two
constexpr size_t kEndedSize = 1024; // ended voices; more than kMaxVoices

// Single producer, single consumer; the producer's writes become visible at Publish.
template <class T, size_t N> class SpscRing {
  public:
    bool Push(const T& item) {
        // Both indices only grow, so their difference is the fill level, and the slot is the index
        // modulo N.
        if (write_ - read_.load(std::memory_order_acquire) >= N) return false;
        items_[write_ % N] = item;
        ++write_;
        return true;
    }
    // Release store: items pushed before it are visible to a consumer that acquires published_.
    void Publish() { published_.store(write_, std::memory_order_release); }
    bool Full() const { return write_ - read_.load(std::memory_order_acquire) >= N; }
    bool Pop(T& item) {
        const size_t r = read_.load(std::memory_order_relaxed);
        // The consumer stops at the published count, not at write_, so unpublished pushes stay
        // hidden from it.
        if (r == published_.load(std::memory_order_acquire)) return false;
        item = items_[r % N];
        // Advancing read_ frees the slot for the producer and is what Consumed reports.
        read_.store(r + 1, std::memory_order_release);
        return true;
    }
    // Items pushed so far (producer side).
    size_t Written() const { return write_; }
    size_t Consumed() const { return read_.load(std::memory_order_acquire); }

  private:
    std::array<T, N> items_{};
    size_t write_ = 0;
    std::atomic<size_t> published_{0};
    std::atomic<size_t> read_{0};
};

enum class EOp : uint8_t {
    Play,
    StopVoice,
    StopBus,
    OpenBus,
    CloseBus,
    Volume,
    Pan,
    Spatial,
    Processor,
    Send,
    Master
};

// Which fields count depends on op. Play uses voice, loop, buffer and the start frame in frames.
// real carries volume millibels or the spatial rate, values carries pan, spatial gains, processor
// data or master gain.
struct RCommand {
    EOp op = EOp::Play;
    bool loop = false;
    int32_t bus = 0;
    int32_t voice = 0;
    int32_t what = 0;
    int64_t frames = 0;
    double real = 0;
    // The game side holds the owning shared_ptrs (voice buffers, bus processors, retired) so these
    // stay valid while the mixing side uses them.
    const AudioBuffer* buffer = nullptr;
    AudioProcessor* processor = nullptr;
    float values[AudioMixer::kMaxValues] = {};
};

float MillibelsToGain(double mb) {
    // Millibels to linear gain: 0 gives 1, -2000 gives 0.1, -6000 gives 0.001; -10000 and below
    // are silence.
    return mb <= -10000 ? 0.0f : float(std::pow(10.0, mb / 2000.0));
}

struct RMixVoice {
    bool active = false;
    bool loop = false;
    const AudioBuffer* buffer = nullptr;
    int32_t bus = 0;
    int32_t next = -1; // next voice on the same bus
    int64_t pos = 0;
    // Fractional source position, used only when the bus rate is not 1.
    double frac = 0;
};

struct RMixBus {
    bool open = false;
    // Whether the bus is already in Impl::listed, to keep it from being added twice.
    bool listed = false;
    int32_t first = -1;
    // Current and target volume in millibels, and the change per frame while rampLeft frames of
    // the ramp remain.
    double volume = 0, target = 0, step = 0;
    int64_t rampLeft = 0;
    float panLeft = 1, panRight = 1, spaceLeft = 1, spaceRight = 1;
    double rate = 1;
    AudioProcessor* processor = nullptr;
    // Frames the processor keeps running after the bus's last voice is removed.
    int64_t tailLeft = 0;
};

struct RGameVoice {
    // Ids handed out name the slot and its use, so an old id never reaches a new voice.
    uint32_t generation = 0;
    // used lasts until the mixing side reports the voice ended; playing turns false at once on a
    // stop, so queries answer before that report.
    bool used = false;
    bool playing = false;
    int32_t bus = 0;
    std::shared_ptr<const AudioBuffer> buffer;
};

struct RGameBus {
    bool used = false;
    std::shared_ptr<AudioProcessor> processor;
};

} // namespace

struct AudioMixer::Impl {
    // ---- game side ----
    SpscRing<RCommand, kQueueSize> commands;
    std::vector<RGameVoice> gameVoices = std::vector<RGameVoice>(kMaxVoices);
    std::vector<RGameBus> gameBuses = std::vector<RGameBus>(kMaxBuses);
    // Processors dropped by the game side, kept until the mixing side has passed the command
    // count beside them.
    std::vector<std::pair<size_t, std::shared_ptr<AudioProcessor>>> retired;
    SDL_AudioDeviceID device = 0;

    // ---- mixing side ----
    std::vector<RMixVoice> voices = std::vector<RMixVoice>(kMaxVoices);
    std::vector<RMixBus> buses = std::vector<RMixBus>(kMaxBuses);
    std::vector<int32_t> listed; // buses with voices or a tail to run
    float masterGain = 1;
    // Limiter gain, carried from one block to the next.
    float limiter = 1;
    std::array<float, kBlock * 2> scratch{};
    // Frames mixed so far; FramesRendered reads it from the game side.
    std::atomic<int64_t> rendered{0};
    SpscRing<int32_t, kEndedSize> ended;

    Impl() {
        listed.reserve(kMaxBuses);
        // The main bus starts open on both sides.
        gameBuses[kMainBus].used = true;
        buses[kMainBus].open = true;
    }

    // ---- game side ----

    void Send(const RCommand& c) {
        // Full queue: with a device, publish so the callback can drain it, and wait. Without one,
        // drain it here by applying the commands on this thread.
        while (!commands.Push(c)) {
            if (device) {
                // The callback empties the queue; what waits was given in this step anyway.
                commands.Publish();
                std::this_thread::yield();
            } else {
                commands.Publish();
                Apply();
                ended.Publish();
            }
        }
    }

    // The voice an id names, while the id's use of its slot lasts.
    RGameVoice* Voice(int id) {
        // An id is generation * kMaxVoices + slot; a stale generation yields null.
        if (id < 0) return nullptr;
        RGameVoice& v = gameVoices[size_t(id % kMaxVoices)];
        return v.used && int(v.generation) == id / kMaxVoices ? &v : nullptr;
    }

    void Collect() {
        int32_t v;
        while (ended.Pop(v)) {
            RGameVoice& g = gameVoices[size_t(v)];
            const uint32_t generation = g.generation;
            // Clearing releases the buffer but keeps the generation, which Play bumps on reuse so
            // old ids stay stale.
            g = RGameVoice{};
            g.generation = generation;
        }
        const size_t consumed = commands.Consumed();
        // A processor is released only once the mixing side has popped every command up to the one
        // queued when it was dropped.
        std::erase_if(retired, [&](const auto& r) { return r.first <= consumed; });
    }

    // ---- mixing side ----

    void List(int32_t bus) {
        RMixBus& b = buses[size_t(bus)];
        if (b.listed) return;
        b.listed = true;
        listed.push_back(bus);
    }

    void RemoveVoice(int32_t v) {
        RMixVoice& voice = voices[size_t(v)];
        if (!voice.active) return;
        RMixBus& b = buses[size_t(voice.bus)];
        // Walks link pointers through the bus's singly linked list to unlink the voice.
        for (int32_t* link = &b.first; *link != -1; link = &voices[size_t(*link)].next)
            if (*link == v) {
                *link = voice.next;
                break;
            }
        // When the bus's last voice goes, the processor's tail length starts counting down so it
        // keeps being run.
        if (b.first == -1) b.tailLeft = b.processor ? b.processor->TailFrames() : 0;
        voice = RMixVoice{};
        // Never full: a voice ends once, and the game side reuses it only after this report.
        (void)ended.Push(v);
    }

    void StopBusVoices(int32_t bus) {
        while (buses[size_t(bus)].first != -1) RemoveVoice(buses[size_t(bus)].first);
    }

    void Apply() {
        RCommand c;
        while (commands.Pop(c)) {
            RMixBus& b = buses[size_t(c.bus)];
            switch (c.op) {
            case EOp::Play: {
                RMixVoice& v = voices[size_t(c.voice)];
                v = RMixVoice{};
                v.active = true;
                v.loop = c.loop;
                v.buffer = c.buffer;
                v.bus = c.bus;
                v.pos = c.frames;
                // New voices go to the front of the bus's list.
                v.next = b.first;
                b.first = c.voice;
                List(c.bus);
                break;
            }
            case EOp::StopVoice:
                RemoveVoice(c.voice);
                break;
            case EOp::StopBus:
                StopBusVoices(c.bus);
                break;
            case EOp::OpenBus: {
                // It may still be listed from its last use.
                const bool wasListed = b.listed;
                // The reset clears volume, pan, processor and tail left over from an earlier use.
                b = RMixBus{};
                b.open = true;
                b.listed = wasListed;
                break;
            }
            case EOp::CloseBus:
                StopBusVoices(c.bus);
                b.open = false;
                b.processor = nullptr;
                b.tailLeft = 0;
                break;
            case EOp::Volume:
                // With no ramp the volume jumps at once. Otherwise it ramps linearly in millibels:
                // -10000 to 0 over 1000 frames moves 10 per frame.
                if (c.frames <= 0) {
                    b.volume = b.target = c.real;
                    b.rampLeft = 0;
                } else {
                    b.target = c.real;
                    b.rampLeft = c.frames;
                    b.step = (c.real - b.volume) / double(c.frames);
                }
                break;
            case EOp::Pan:
                b.panLeft = c.values[0];
                b.panRight = c.values[1];
                break;
            case EOp::Spatial:
                b.spaceLeft = c.values[0];
                b.spaceRight = c.values[1];
                b.rate = c.real;
                break;
            case EOp::Processor:
                b.processor = c.processor;
                // A new processor starts with no tail carried over from the old one.
                b.tailLeft = 0;
                break;
            case EOp::Send:
                if (b.processor) b.processor->Receive(c.what, c.values);
                break;
            case EOp::Master:
                masterGain = c.values[0];
                break;
            }
        }
    }

    // Adds the voice's next `frames` frames to scratch; false when it came to its end.
    bool MixVoice(RMixVoice& v, double rate, int frames) {
        const float* s = v.buffer->samples.data();
        const int64_t n = v.buffer->Frames();
        if (n == 0) return false;
        float* out = scratch.data();
        // At rate 1, whole runs are copied up to the block or buffer end, and loops wrap to frame
        // 0.
        if (rate == 1.0) {
            int done = 0;
            while (done < frames) {
                if (v.pos >= n) {
                    if (!v.loop) return false;
                    v.pos = 0;
                }
                const int count = int(std::min<int64_t>(frames - done, n - v.pos));
                const float* src = s + v.pos * 2;
                float* dst = out + done * 2;
                for (int i = 0; i < count * 2; ++i) dst[i] += src[i];
                done += count;
                v.pos += count;
            }
            // A one-shot that reached its end exactly in this block counts as finished now, not in
            // the next block.
            return v.loop || v.pos < n;
        }
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= n) {
                if (!v.loop) return false;
                v.pos %= n;
            }
            // Interpolation partner: the next frame, frame 0 for a loop, or silence after a
            // one-shot's last frame.
            const int64_t next = v.pos + 1 < n ? v.pos + 1 : (v.loop ? 0 : -1);
            const float t = float(v.frac);
            for (int ch = 0; ch < 2; ++ch) {
                const float a = s[v.pos * 2 + ch];
                const float b = next >= 0 ? s[next * 2 + ch] : 0.0f;
                out[i * 2 + ch] += a + (b - a) * t;
            }
            // At rate 0.5, each source frame yields two output frames; at rate 2, every other
            // source frame is skipped.
            v.frac += rate;
            const double whole = std::floor(v.frac);
            v.pos += int64_t(whole);
            v.frac -= whole;
        }
        return v.loop || v.pos < n;
    }

    void MixBlock(float* out, int frames) {
        std::fill(out, out + frames * 2, 0.0f);
        for (size_t li = 0; li < listed.size();) {
            const int32_t bi = listed[li];
            RMixBus& b = buses[size_t(bi)];
            // An idle bus is dropped by swapping in the last entry; li stays put so the moved
            // entry is checked next.
            if (b.first == -1 && b.tailLeft <= 0) {
                b.listed = false;
                listed[li] = listed.back();
                listed.pop_back();
                continue;
            }
            ++li;
            std::fill(scratch.begin(), scratch.begin() + frames * 2, 0.0f);
            for (int32_t vi = b.first; vi != -1;) {
                RMixVoice& v = voices[size_t(vi)];
                // Read before mixing, because RemoveVoice resets the voice.
                const int32_t next = v.next;
                if (!MixVoice(v, b.rate, frames)) RemoveVoice(vi);
                vi = next;
            }
            // The tail counts down only while no voice remains; a negative value counts as done in
            // the idle check.
            if (b.first == -1) b.tailLeft -= frames;
            // The processor sees the bus's sum before volume and panning.
            if (b.processor) b.processor->Process(scratch.data(), frames);
            const float l = b.panLeft * b.spaceLeft, r = b.panRight * b.spaceRight;
            // During a ramp the gain is recomputed every frame; otherwise it is computed once per
            // block.
            if (b.rampLeft > 0) {
                for (int i = 0; i < frames; ++i) {
                    if (b.rampLeft > 0) {
                        b.volume += b.step;
                        if (--b.rampLeft == 0) b.volume = b.target;
                    }
                    const float g = MillibelsToGain(b.volume);
                    out[i * 2] += scratch[size_t(i) * 2] * g * l;
                    out[i * 2 + 1] += scratch[size_t(i) * 2 + 1] * g * r;
                }
            } else {
                const float g = MillibelsToGain(b.volume);
                const float gl = g * l, gr = g * r;
                for (int i = 0; i < frames; ++i) {
                    out[i * 2] += scratch[size_t(i) * 2] * gl;
                    out[i * 2 + 1] += scratch[size_t(i) * 2 + 1] * gr;
                }
            }
        }
        // The limiter: instant attack, about 50 ms release; at rest it is exactly 1.
        constexpr float kRelease = 1.0f / (0.05f * kAudioRate);
        for (int i = 0; i < frames; ++i) {
            float& l = out[i * 2];
            float& r = out[i * 2 + 1];
            l *= masterGain;
            r *= masterGain;
            const float peak = std::max(std::fabs(l), std::fabs(r));
            // The gain that keeps this frame's peak at 1: a peak of 2 needs 0.5.
            const float need = peak > 1.0f ? 1.0f / peak : 1.0f;
            // Attack drops at once. Release closes 1/(0.05 * kAudioRate) of the gap to 1 each
            // frame, never above what this frame needs, and snaps to 1 when close.
            if (need < limiter) {
                limiter = need;
            } else if (limiter < 1.0f) {
                limiter += (1.0f - limiter) * kRelease;
                if (limiter > 0.99999f) limiter = 1.0f;
                limiter = std::min(limiter, need);
            }
            if (limiter != 1.0f) {
                l *= limiter;
                r *= limiter;
            }
        }
    }

    void Mix(float* out, int frames) {
        // Commands published before this call take effect before the first block.
        Apply();
        for (int done = 0; done < frames;) {
            const int n = std::min(kBlock, frames - done);
            MixBlock(out + done * 2, n);
            done += n;
        }
        // Ended voices become visible to Collect only after the whole request is mixed.
        ended.Publish();
        rendered.fetch_add(frames, std::memory_order_relaxed);
    }

    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        // SDL gives the length in bytes; a frame is two floats.
        self->Mix(reinterpret_cast<float*>(stream), len / int(sizeof(float) * 2));
    }
};

AudioMixer::AudioMixer() : impl_(std::make_unique<Impl>()) {}

AudioMixer::~AudioMixer() {
    CloseDevice();
}

int AudioMixer::NewBus() {
    Impl& m = *impl_;
    // Bus 0 is never handed out; the first free index from 1 is.
    for (int i = 1; i < kMaxBuses; ++i) {
        if (m.gameBuses[size_t(i)].used) continue;
        m.gameBuses[size_t(i)].used = true;
        RCommand c;
        c.op = EOp::OpenBus;
        c.bus = i;
        m.Send(c);
        return i;
    }
    return -1;
}

void AudioMixer::FreeBus(int bus) {
    Impl& m = *impl_;
    if (bus <= 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return;
    RCommand c;
    c.op = EOp::CloseBus;
    c.bus = bus;
    m.Send(c);
    // Voices on the bus stop counting as playing at once; their slots are freed when the mixing
    // side reports them ended.
    for (RGameVoice& v : m.gameVoices)
        if (v.used && v.bus == bus) v.playing = false;
    RGameBus& g = m.gameBuses[size_t(bus)];
    // The processor is kept with the command count including CloseBus, so it lives until the
    // mixing side has popped that command.
    if (g.processor) m.retired.emplace_back(m.commands.Written(), std::move(g.processor));
    g = RGameBus{};
}

int AudioMixer::Play(std::shared_ptr<const AudioBuffer> buffer, int bus, bool loop,
                     int64_t startFrame) {
    Impl& m = *impl_;
    // Collect first so slots of voices that have ended can be reused.
    m.Collect();
    if (!buffer || bus < 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return -1;
    for (int i = 0; i < kMaxVoices; ++i) {
        RGameVoice& v = m.gameVoices[size_t(i)];
        if (v.used) continue;
        v.used = v.playing = true;
        // The generation wraps within 22 bits and changes on each reuse, so ids of the slot's
        // earlier voices no longer match.
        v.generation = (v.generation + 1) & 0x3FFFFF;
        v.bus = bus;
        v.buffer = std::move(buffer);
        RCommand c;
        c.op = EOp::Play;
        c.bus = bus;
        c.voice = i;
        c.loop = loop;
        c.frames = std::max<int64_t>(0, startFrame);
        // The slot's shared_ptr keeps the buffer alive until Collect clears the slot.
        c.buffer = v.buffer.get();
        m.Send(c);
        return int(v.generation) * kMaxVoices + i;
    }
    return -1;
}

void AudioMixer::StopVoice(int voice) {
    Impl& m = *impl_;
    RGameVoice* v = m.Voice(voice);
    if (!v || !v->playing) return;
    v->playing = false;
    RCommand c;
    c.op = EOp::StopVoice;
    // The mixing side is sent only the slot.
    c.voice = voice % kMaxVoices;
    c.bus = v->bus;
    m.Send(c);
}

void AudioMixer::StopBus(int bus) {
    Impl& m = *impl_;
    if (bus < 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return;
    for (RGameVoice& v : m.gameVoices)
        if (v.used && v.bus == bus) v.playing = false;
    RCommand c;
    c.op = EOp::StopBus;
    c.bus = bus;
    m.Send(c);
}

bool AudioMixer::VoicePlaying(int voice) {
    Impl& m = *impl_;
    m.Collect();
    const RGameVoice* v = m.Voice(voice);
    return v && v->playing;
}

bool AudioMixer::BusPlaying(int bus) {
    Impl& m = *impl_;
    m.Collect();
    // Answers from game-side state only: any voice on the bus still marked playing.
    for (const RGameVoice& v : m.gameVoices)
        if (v.playing && v.bus == bus) return true;
    return false;
}

void AudioMixer::SetBusVolume(int bus, double millibels, int64_t rampFrames) {
    Impl& m = *impl_;
    if (bus < 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return;
    RCommand c;
    c.op = EOp::Volume;
    c.bus = bus;
    c.real = millibels;
    c.frames = rampFrames;
    m.Send(c);
}

void AudioMixer::SetBusPan(int bus, float left, float right) {
    Impl& m = *impl_;
    if (bus < 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return;
    RCommand c;
    c.op = EOp::Pan;
    c.bus = bus;
    c.values[0] = left;
    c.values[1] = right;
    m.Send(c);
}

void AudioMixer::SetBusSpatial(int bus, float left, float right, double rate) {
    Impl& m = *impl_;
    if (bus < 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return;
    RCommand c;
    c.op = EOp::Spatial;
    c.bus = bus;
    c.values[0] = left;
    c.values[1] = right;
    // The rate is clamped to 1/64..64.
    c.real = std::clamp(rate, 1.0 / 64, 64.0);
    m.Send(c);
}

void AudioMixer::SetBusProcessor(int bus, std::shared_ptr<AudioProcessor> processor) {
    Impl& m = *impl_;
    if (bus < 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return;
    RGameBus& g = m.gameBuses[size_t(bus)];
    RCommand c;
    c.op = EOp::Processor;
    c.bus = bus;
    c.processor = processor.get();
    m.Send(c);
    // The old processor is retired after the replacing command is queued, keyed by a count that
    // includes that command.
    if (g.processor) m.retired.emplace_back(m.commands.Written(), std::move(g.processor));
    g.processor = std::move(processor);
}

void AudioMixer::SendToProcessor(int bus, int what, const float* values, int count) {
    Impl& m = *impl_;
    if (bus < 0 || bus >= kMaxBuses || !m.gameBuses[size_t(bus)].used) return;
    RCommand c;
    c.op = EOp::Send;
    c.bus = bus;
    c.what = what;
    // At most kMaxValues values are copied; the rest stay 0, and a negative count copies none.
    std::copy(values, values + std::clamp(count, 0, kMaxValues), c.values);
    m.Send(c);
}

void AudioMixer::SetMasterGain(float gain) {
    RCommand c;
    c.op = EOp::Master;
    c.values[0] = gain;
    impl_->Send(c);
}

void AudioMixer::Commit() {
    // Makes queued commands visible to the mixing side, then reclaims ended voices and retired
    // processors.
    impl_->commands.Publish();
    impl_->Collect();
}

void AudioMixer::Render(float* out, int frames) {
    Impl& m = *impl_;
    // Only without a device, so Render and the callback never both mix; the mix runs on the
    // caller's thread.
    if (m.device || frames <= 0) return;
    m.commands.Publish();
    m.Mix(out, frames);
    m.Collect();
}

int64_t AudioMixer::FramesRendered() const {
    return impl_->rendered.load(std::memory_order_relaxed);
}

bool AudioMixer::OpenDevice(std::string& error) {
    Impl& m = *impl_;
    if (m.device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // Float32 stereo at kAudioRate with 1024-frame device buffers; the callback mixes whatever
    // length SDL asks for.
    want.samples = 1024;
    want.callback = &Impl::Callback;
    want.userdata = &m;
    SDL_AudioSpec have{};
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m.device) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Unpausing starts the callback.
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

void AudioMixer::CloseDevice() {
    Impl& m = *impl_;
    if (!m.device) return;
    SDL_CloseAudioDevice(m.device);
    m.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The callback no longer runs; Collect gathers the voices it reported ended.
    m.Collect();
}

bool AudioMixer::DeviceOpen() const {
    return impl_->device != 0;
}

} // namespace quarrow::platform
