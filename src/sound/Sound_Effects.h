// The sound effects: nine processors with their parameters, ranges and defaults, chained in a
// fixed order on a sound's bus. Parameters outside their ranges are refused whole, as a device
// refuses them.
#pragma once

#include "platform/Audio_Mixer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quarrow {

// The effect flags, in chain order.
inline constexpr int32_t kFxChorus = 1, kFxEcho = 2, kFxFlanger = 4, kFxGargle = 8,
                         kFxEqualizer = 64, kFxReverb = 16, kFxCompressor = 32, kFxDistortion = 128,
                         kFxI3DL2Reverb = 256;
inline constexpr int32_t kFxChainOrder[] = {kFxChorus,     kFxEcho,       kFxFlanger,
                                            kFxGargle,     kFxEqualizer,  kFxReverb,
                                            kFxCompressor, kFxDistortion, kFxI3DL2Reverb};

// Chorus and flanger share their fields. wave: 0 triangle, 1 sine; phase 0..4 is the
// right channel's LFO offset of -180, -90, 0, 90, 180 degrees.
struct RModulationParams {
    float wetDry, depth, feedback, frequency;
    int32_t wave;
    float delay;
    int32_t phase;
};
inline constexpr RModulationParams kChorusDefaults{50, 10, 25, 1.1f, 1, 16, 3};
inline constexpr RModulationParams kFlangerDefaults{50, 100, -50, 0.25f, 1, 2, 2};

struct REchoParams {
    float wetDry = 50, feedback = 50, leftDelay = 500, rightDelay = 500; // delays in ms
    int32_t panDelay = 0; // 1: the repeats swap sides each time
};
struct RGargleParams {
    int32_t rate = 20; // Hz
    int32_t wave = 0;  // 0 triangle, 1 square
};
struct RReverbParams {
    float inGain = 0, mix = 0; // dB
    float time = 1000;         // ms
    float highRatio = 0.001f;  // the high frequencies' reverb time to the whole's
};
struct RCompressorParams {
    float gain = 0, attack = 10, release = 200, threshold = -20, ratio = 3, predelay = 4;
};
struct REqualizerParams {
    float center = 8000, bandwidth = 12, gain = 0; // Hz, semitones, dB
};
struct RDistortionParams {
    float gain = -18, edge = 15, postCenter = 2400, postBandwidth = 2400, preLowpass = 8000;
};

bool EffectParamsValid(int32_t effect, const RModulationParams& p);
bool EffectParamsValid(const REchoParams& p);
bool EffectParamsValid(const RGargleParams& p);
bool EffectParamsValid(const RReverbParams& p);
bool EffectParamsValid(const RCompressorParams& p);
bool EffectParamsValid(const REqualizerParams& p);

// The parameters of one effect as they travel to the mixing thread.
struct REffectMessage {
    int32_t effect = 0;
    float values[platform::AudioMixer::kMaxValues] = {};
};
REffectMessage EffectMessage(int32_t effect, const RModulationParams& p);
REffectMessage EffectMessage(const REchoParams& p);
REffectMessage EffectMessage(const RGargleParams& p);
REffectMessage EffectMessage(const RReverbParams& p);
REffectMessage EffectMessage(const RCompressorParams& p);
REffectMessage EffectMessage(const REqualizerParams& p);

// The chain of the effects whose flags are set, each at its defaults.
class CEffect;
class CEffectChain final : public platform::AudioProcessor {
  public:
    explicit CEffectChain(int32_t flags);
    ~CEffectChain() override;
    void Process(float* lr, int frames) override;
    void Receive(int what, const float* values) override;
    int64_t TailFrames() const override;
    int32_t Flags() const { return flags_; }

  private:
    int32_t flags_;
    std::vector<std::pair<int32_t, std::unique_ptr<CEffect>>> effects_;
};

} // namespace quarrow
