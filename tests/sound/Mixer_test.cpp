#include "Sound_Fixture.h"

namespace quarrow::test {
namespace {

using MixerTest = SoundTest;

TEST_F(MixerTest, SineRmsFollowsTheVolumeLaw) {
    const std::vector<float> sine = Sine(441, 0.5);
    const double dry = 0.5 / std::sqrt(2.0);
    for (double v : {1.0, 0.9, 0.75, 0.5, 0.25, 0.1, 0.0}) {
        const int id = Load(sine);
        ASSERT_GE(id, 0);
        Sound_SetVolume(id, v, 0);
        Sound_Play(id, false);
        const std::vector<float> out = Render(0.5);
        const double expected = Db(dry) + Sound_VolumeLaw(v) / 100.0;
        EXPECT_NEAR(Db(Rms(out, 0)), expected, 0.01) << "volume " << v;
        EXPECT_NEAR(Db(Rms(out, 1)), expected, 0.01) << "volume " << v;
        Sound_FreeSample(id);
    }
}

TEST_F(MixerTest, VolumeLawValues) {
    EXPECT_EQ(Sound_VolumeLaw(0.5), -4800);
    EXPECT_EQ(Sound_VolumeLaw(1), 0);
    EXPECT_EQ(Sound_VolumeLaw(0), -9600);
    EXPECT_EQ(Sound_MasterVolumeLaw(0), -10000);
    EXPECT_EQ(Sound_MasterVolumeLaw(2), 1000);
    EXPECT_EQ(Sound_MasterVolumeLaw(10.0 / 11), 0);
    EXPECT_EQ(Sound_PanLaw(-0.25), -2500);
}

TEST_F(MixerTest, PanAttenuatesTheFarChannelOnly) {
    const std::vector<float> sine = Sine(441, 0.2);
    const double dry = Db(0.5 / std::sqrt(2.0));
    struct Case {
        double pan;
        double left, right; // dB below dry; nan: silent
    };
    const double silent = std::nan("");
    for (const Case& c : {Case{1, silent, 0}, Case{-1, 0, silent}, Case{0.5, -50, 0},
                          Case{-0.3, 0, -30}, Case{0, 0, 0}}) {
        const int id = Load(sine);
        Sound_SetPan(id, c.pan);
        Sound_Play(id, false);
        const std::vector<float> out = Render(0.2);
        for (int ch = 0; ch < 2; ++ch) {
            const double want = ch == 0 ? c.left : c.right;
            if (std::isnan(want))
                EXPECT_EQ(Rms(out, ch), 0.0) << "pan " << c.pan;
            else
                EXPECT_NEAR(Db(Rms(out, ch)), dry + want, 0.01) << "pan " << c.pan << " ch " << ch;
        }
        Sound_FreeSample(id);
    }
}

TEST_F(MixerTest, OutOfRangeVolumeAndPanAreRefused) {
    const int id = Load(Sine(441, 0.2));
    Sound_SetVolume(id, 0.5, 0);
    Sound_SetVolume(id, 1.5, 0);  // above 0 dB
    Sound_SetVolume(id, -0.1, 0); // below -96 dB
    Sound_SetPan(id, 1.2);
    Sound_Play(id, false);
    const std::vector<float> out = Render(0.2);
    EXPECT_NEAR(Db(Rms(out, 0)), Db(0.5 / std::sqrt(2.0)) - 48, 0.01);
    EXPECT_NEAR(Rms(out, 0), Rms(out, 1), 1e-9);
}

TEST_F(MixerTest, TwoPlaysOverlapAndStopEndsBoth) {
    const int id = Load(Sine(441, 1, 0.25));
    Sound_Play(id, false);
    Sound_Play(id, false);
    const std::vector<float> both = Render(0.1);
    EXPECT_NEAR(Rms(both, 0), 0.5 / std::sqrt(2.0), 1e-3);
    EXPECT_TRUE(Sound_IsPlaying(id));
    Sound_Stop(id);
    EXPECT_FALSE(Sound_IsPlaying(id));
    EXPECT_EQ(Rms(Render(0.1), 0), 0.0);
}

TEST_F(MixerTest, OnceEndsLoopGoesOn) {
    const int once = Load(Sine(441, 0.1));
    const int looped = Load(Sine(441, 0.1));
    Sound_Play(once, false);
    Sound_Play(looped, true);
    Sound_SetPan(once, -1);  // once on the left only
    Sound_SetPan(looped, 1); // looped on the right only
    const std::vector<float> out = Render(0.5);
    EXPECT_GT(Rms(out, 0, 0, 4410), 0.3);
    EXPECT_EQ(Rms(out, 0, 4410), 0.0);
    EXPECT_NEAR(Rms(out, 1, 4410), 0.5 / std::sqrt(2.0), 1e-3);
    EXPECT_FALSE(Sound_IsPlaying(once));
    EXPECT_TRUE(Sound_IsPlaying(looped));
}

TEST_F(MixerTest, FadeMovesInDecibelsOverItsTime) {
    const int id = Load(Sine(441, 2));
    Sound_Play(id, false);
    Sound_SetVolume(id, 0, 1000);
    const std::vector<float> out = Render(1.5);
    const double dry = Db(0.5 / std::sqrt(2.0));
    // Halfway the level is halfway to -96 dB (within the 10 ms measured).
    EXPECT_NEAR(Db(Rms(out, 0, 22050 - 220, 22050 + 220)), dry - 48, 0.6);
    EXPECT_NEAR(Db(Rms(out, 0, 44100 + 100)), dry - 96, 0.01);
}

TEST_F(MixerTest, NewMusicReplacesTheOld) {
    const int first = Load(Sine(441, 1), 1);
    const int second = Load(Sine(882, 1), 1);
    Sound_Play(first, true);
    Render(0.1);
    Sound_Play(second, false);
    EXPECT_FALSE(Sound_IsPlaying(first));
    EXPECT_TRUE(Sound_IsPlaying(second));
    // Music takes no volume: it plays at full level whatever its own.
    Sound_SetVolume(second, 0.5, 0);
    EXPECT_NEAR(Rms(Render(0.1), 0), 0.5 / std::sqrt(2.0), 1e-3);
}

TEST_F(MixerTest, AnEndedVoiceIdNamesNothing) {
    const int music = Load(Sine(441, 0.05), 1);
    const int other = Load(Sine(441, 0.05), 1);
    const int normal = Load(Sine(441, 1), 0);
    Sound_Play(music, false);
    Render(0.1);
    // The normal sound's voice takes the ended music's place in the mixer ...
    Sound_Play(normal, false);
    // ... and new music, which stops the old, leaves it alone.
    Sound_Play(other, false);
    EXPECT_TRUE(Sound_IsPlaying(normal));
    EXPECT_TRUE(Sound_IsPlaying(other));
}

TEST_F(MixerTest, MasterVolumeKeepsRatiosAndNothingClips) {
    const int id = Load(Sine(441, 1, 1.0));
    Sound_Play(id, true);
    Sound_MasterVolume(1); // the law's top: full scale
    EXPECT_NEAR(Rms(Render(0.1), 0), 1 / std::sqrt(2.0), 1e-3);
    Sound_MasterVolume(10.0 / 11 - 0.2); // 32 dB below the top
    EXPECT_NEAR(Db(Rms(Render(0.1), 0)), Db(1 / std::sqrt(2.0)) - 32, 0.05);
    Sound_MasterVolume(0);
    EXPECT_EQ(Rms(Render(0.1), 0), 0.0);
    // Four loud voices at once stay inside full scale.
    Sound_MasterVolume(1);
    for (int i = 0; i < 3; ++i) Sound_Play(id, true);
    const std::vector<float> loud = Render(0.2);
    float peak = 0;
    for (float x : loud) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.9f);
}

TEST_F(MixerTest, StepsRenderTheirShareOfASecond) {
    struct Case {
        int speed, steps;
        int64_t frames;
    };
    for (const Case& c :
         {Case{30, 30, 44100}, Case{60, 7, 5145}, Case{7, 7, 44100}, Case{17, 3, 7782}}) {
        std::string error;
        ASSERT_TRUE(Sound_Start(false, {}, error));
        for (int i = 0; i < c.steps; ++i) Sound_Step(c.speed);
        EXPECT_EQ(Audio().mixer->FramesRendered(), c.frames) << c.speed;
    }
}

} // namespace
} // namespace quarrow::test

#include "sound/Sound_Effects.h"

#include <chrono>
#include <thread>

namespace quarrow::test {
namespace {

// The device's callback on its own thread (SDL's dummy driver): voices end there and the game
// side hears of it; chains swapped while it mixes are freed only after it has let go of them.
TEST(MixerDevice, TheCallbackThreadPlaysAndLetsGo) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::AudioMixer mixer;
    std::string error;
    const bool open = mixer.OpenDevice(error);
    ::unsetenv("SDL_AUDIODRIVER");
    if (!open) GTEST_SKIP() << "no dummy audio driver: " << error;
    auto buffer = std::make_shared<platform::AudioBuffer>();
    buffer->samples.assign(size_t(kRate / 20) * 2, 0.25f);
    const int bus = mixer.NewBus();
    const int voice = mixer.Play(buffer, bus, false);
    mixer.Commit();
    for (int i = 0; i < 200; ++i) {
        mixer.SetBusProcessor(bus, std::make_shared<CEffectChain>(i % 2 ? 511 : kFxEcho));
        mixer.Commit();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The end arrives from the other thread; the bound only keeps a broken build from hanging.
    for (int i = 0; i < 1000 && mixer.VoicePlaying(voice); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer.VoicePlaying(voice));
    EXPECT_GE(mixer.FramesRendered(), buffer->Frames());
    mixer.CloseDevice();
}

} // namespace
} // namespace quarrow::test
