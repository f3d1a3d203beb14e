// The float mixer: voices play PCM buffers into buses, each bus has its volume (in hundredths
// of a decibel, with ramps), its channel gains, a playback rate and an optional processor (the
// sound effects); the buses sum into the master, which a peak limiter keeps from clipping.
//
// The game thread gives commands; the mixing side (the audio device's callback, or Render
// called by the game thread itself) applies them. Commands travel through a lock-free queue and
// become visible together at Commit, so commands given between two commits start on the same
// sample. Nothing the mixing side may still read is freed: buffers and processors are held by
// the game side until the mixing side has passed the command that dropped them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarrow::platform {

inline constexpr int kAudioRate = 44100;
// Longest sound decoded: about 12 minutes at the mixer's rate.
inline constexpr int64_t kMaxDecodedFrames = int64_t(1) << 25;

// PCM at the mixer's rate, stereo interleaved (left, right, left, ...).
struct AudioBuffer {
    std::vector<float> samples;
    int64_t Frames() const { return int64_t(samples.size() / 2); }
};

// Runs in the mixing thread, on a bus's sum before its gains.
class AudioProcessor {
  public:
    virtual ~AudioProcessor() = default;
    // In place, stereo interleaved.
    virtual void Process(float* lr, int frames) = 0;
    // A change sent with AudioMixer::SendToProcessor; runs in the mixing thread.
    virtual void Receive(int what, const float* values) = 0;
    // How long the bus keeps running after its last voice (echo and reverb tails).
    virtual int64_t TailFrames() const = 0;
};

class AudioMixer {
  public:
    static constexpr int kMaxBuses = 4096;
    static constexpr int kMaxVoices = 256;
    static constexpr int kMaxValues = 12;
    // The bus that is always there (music and the media player).
    static constexpr int kMainBus = 0;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // -1 when every bus is taken.
    int NewBus();
    // Stops its voices and frees it.
    void FreeBus(int bus);
    // A voice of `buffer` on `bus`; -1 when every voice is taken or the bus is not in use. An
    // id names one voice only: once it has ended, the id names nothing.
    int Play(std::shared_ptr<const AudioBuffer> buffer, int bus, bool loop, int64_t startFrame = 0);
    void StopVoice(int voice);
    void StopBus(int bus);
    // The game side's view: a voice is playing until the mixing side reports its end.
    bool VoicePlaying(int voice);
    bool BusPlaying(int bus);

    // Volume in hundredths of a decibel, reached linearly over `rampFrames`; -10000 and below
    // is silence.
    void SetBusVolume(int bus, double millibels, int64_t rampFrames);
    // Linear gains of the two channels (the pan law is the caller's).
    void SetBusPan(int bus, float left, float right);
    // Linear gains of the two channels and the playback rate, from the bus's place in space.
    void SetBusSpatial(int bus, float left, float right, double rate);
    // The processor the bus runs its sum through; null for none.
    void SetBusProcessor(int bus, std::shared_ptr<AudioProcessor> processor);
    // Hands `values` (kMaxValues at most) to the bus's processor in the mixing thread.
    void SendToProcessor(int bus, int what, const float* values, int count);
    // Linear gain of the master, before the limiter.
    void SetMasterGain(float gain);

    // Makes the commands given since the last commit visible to the mixing side, together.
    void Commit();
    // Commits, then renders `frames` frames into `out` (stereo interleaved) on this thread.
    // Not while a device is open.
    void Render(float* out, int frames);
    // The frames rendered so far.
    int64_t FramesRendered() const;

    // Opens the default output device, which then renders through its callback; false with
    // the reason when there is none.
    bool OpenDevice(std::string& error);
    void CloseDevice();
    bool DeviceOpen() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace quarrow::platform
