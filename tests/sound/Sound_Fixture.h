// Offline renders of the sound engine: a sound state without a device, sounds made in code
// (sines and clicks encoded as files), and measures of what the mixer gives.
#pragma once

#include "platform/Audio_File.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_State.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace quarrow::test {

inline constexpr int kRate = platform::kAudioRate;

// Mono samples of a sine of `amplitude` at `hz`, `seconds` long.
inline std::vector<float> Sine(double hz, double seconds, double amplitude = 0.5) {
    std::vector<float> s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
    return s;
}

// One sample of 1 and then silence.
inline std::vector<float> Click(double seconds) {
    std::vector<float> s(size_t(seconds * kRate), 0.0f);
    s[0] = 1;
    return s;
}

// Mono samples as a float WAV file (no rounding on the way in).
inline std::vector<uint8_t> WavOf(const std::vector<float>& mono) {
    return platform::EncodeSoundFile(platform::ESoundFileFormat::WavFloat, mono.data(),
                                     int64_t(mono.size()), 1, kRate);
}

inline double Rms(const std::vector<float>& lr, int channel, size_t from = 0,
                  size_t to = SIZE_MAX) {
    to = std::min(to, lr.size() / 2);
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(lr[i * 2 + size_t(channel)]) * lr[i * 2 + size_t(channel)];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

inline double Db(double ratio) {
    return 20 * std::log10(ratio);
}

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Sound_Start(false, {}, error));
    }
    // A sample of kind `kind` holding `mono`.
    int Load(const std::vector<float>& mono, int32_t kind = 0) {
        return Sound_LoadFromMemory(WavOf(mono), kind);
    }
    // The next `seconds` of the mix.
    std::vector<float> Render(double seconds) {
        std::vector<float> out(size_t(seconds * kRate) * 2);
        Audio().mixer->Render(out.data(), int(out.size() / 2));
        return out;
    }
    CAudio audio_;
};

} // namespace quarrow::test
