// Mixing 32 voices on 32 sounds of their own, each through an effect chain (every effect in
// turn, one of them with all nine), against the same voices dry. Each iteration mixes one frame
// of a 60 Hz game (735 frames of audio). The counters: rtf, seconds of audio mixed per second
// of processor time; frame_share, the part of a 60 Hz frame's time the mixing takes.
#include "platform/Audio_Mixer.h"
#include "sound/Sound_Effects.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>

using namespace quarrow;

namespace {

constexpr int kVoices = 32;
constexpr int kFrame = platform::kAudioRate / 60;

std::shared_ptr<const platform::AudioBuffer> Tone(int i) {
    auto b = std::make_shared<platform::AudioBuffer>();
    b->samples.resize(size_t(platform::kAudioRate) * 2);
    for (size_t f = 0; f < b->samples.size() / 2; ++f) {
        const float x = float(0.02 * std::sin(0.01 * double(i + 1) * double(f)));
        b->samples[f * 2] = b->samples[f * 2 + 1] = x;
    }
    return b;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Mix(benchmark::State& state) {
    const bool effects = state.range(0) != 0;
    platform::AudioMixer mixer;
    for (int i = 0; i < kVoices; ++i) {
        const int bus = mixer.NewBus();
        if (effects) {
            const int32_t flags =
                i == 0 ? 511 : kFxChainOrder[size_t(i) % std::size(kFxChainOrder)];
            mixer.SetBusProcessor(bus, std::make_shared<CEffectChain>(flags));
        }
        mixer.SetBusVolume(bus, -600, 0);
        mixer.SetBusPan(bus, 1.0f, 0.5f);
        mixer.Play(Tone(i), bus, true);
    }
    std::vector<float> out(size_t(kFrame) * 2);
    mixer.Render(out.data(), kFrame);
    const double start = CpuSeconds();
    for (auto _ : state) {
        mixer.Render(out.data(), kFrame);
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = CpuSeconds() - start;
    const double audio = double(state.iterations()) * kFrame / platform::kAudioRate;
    state.counters["rtf"] = audio / cpu;
    state.counters["frame_share_pct"] = 100 * cpu / audio;
}

} // namespace

BENCHMARK(Mix)->Arg(0)->Arg(1)->ArgName("effects")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
