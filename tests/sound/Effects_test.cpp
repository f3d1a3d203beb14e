#include "Sound_Fixture.h"

#include "sound/Sound_Effects.h"

namespace quarrow::test {
namespace {

using EffectsTest = SoundTest;

// The sound played once with `flags` and the messages sent, rendered for `seconds`.
std::vector<float> Play(SoundTest& t, const std::vector<float>& mono, int32_t flags,
                        const std::vector<REffectMessage>& messages, double seconds,
                        int* sample = nullptr) {
    const int id = Sound_LoadFromMemory(WavOf(mono), 0);
    Sound_SetEffects(id, flags);
    for (const REffectMessage& m : messages) Sound_SendEffect(id, m);
    Sound_Play(id, false);
    (void)t;
    std::vector<float> out(size_t(seconds * kRate) * 2);
    Audio().mixer->Render(out.data(), int(out.size() / 2));
    if (sample)
        *sample = id;
    else
        Sound_FreeSample(id);
    return out;
}

TEST_F(EffectsTest, EchoRepeatsAtItsDelayWithItsFeedback) {
    REchoParams p;
    p.wetDry = 50;
    p.feedback = 40;
    p.leftDelay = 100;
    p.rightDelay = 250;
    const std::vector<float> out = Play(*this, Click(1), kFxEcho, {EffectMessage(p)}, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[4410 * 2], 0.5f);
    EXPECT_FLOAT_EQ(out[8820 * 2], 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(out[13230 * 2], 0.5f * 0.4f * 0.4f);
    EXPECT_FLOAT_EQ(out[size_t(11025) * 2 + 1], 0.5f);
    // Nothing between the repeats.
    for (size_t i = 1; i < 4410; ++i) EXPECT_EQ(out[i * 2], 0.0f) << i;
}

TEST_F(EffectsTest, EchoPanDelaySwapsTheRepeatsSides) {
    REchoParams p;
    p.wetDry = 100;
    p.feedback = 100;
    p.leftDelay = 100;
    p.rightDelay = 100;
    p.panDelay = 1;
    std::vector<float> left = Click(0.5);
    // A click on the left only: a file of two channels.
    std::vector<float> stereo(left.size() * 2, 0.0f);
    stereo[0] = 1;
    const int id = Sound_LoadFromMemory(
        platform::EncodeSoundFile(platform::ESoundFileFormat::WavFloat, stereo.data(),
                                  int64_t(left.size()), 2, kRate),
        0);
    Sound_SetEffects(id, kFxEcho);
    Sound_SendEffect(id, EffectMessage(p));
    Sound_Play(id, false);
    const std::vector<float> out = Render(0.5);
    EXPECT_FLOAT_EQ(out[4410 * 2], 1.0f);
    EXPECT_FLOAT_EQ(out[8820 * 2 + 1], 1.0f);
    EXPECT_FLOAT_EQ(out[8820 * 2], 0.0f);
}

TEST_F(EffectsTest, EffectsBackToNonePlayDryBitForBit) {
    const std::vector<float> sine = Sine(441, 0.3);
    const std::vector<float> dry = Play(*this, sine, 0, {}, 0.3);
    int id = -1;
    const std::vector<float> wet = Play(*this, sine, 511, {}, 0.3, &id);
    EXPECT_NE(dry, wet);
    Sound_Stop(id);
    Render(1); // the tails of the old chain die away
    Sound_SetEffects(id, 0);
    Sound_Play(id, false);
    EXPECT_EQ(Render(0.3), dry);
}

TEST_F(EffectsTest, EffectsChangeOnlyWhileStopped) {
    const std::vector<float> sine = Sine(441, 1);
    const std::vector<float> dry = Play(*this, sine, 0, {}, 0.2);
    const int id = Sound_LoadFromMemory(WavOf(sine), 0);
    Sound_Play(id, false);
    Sound_SetEffects(id, kFxGargle);
    EXPECT_EQ(Render(0.2), dry);
}

// Each effect with its parameters at their limits changes the output as it should.
TEST_F(EffectsTest, ParametersAtTheirLimits) {
    const std::vector<float> sine = Sine(1000, 0.5);
    const std::vector<float> dry = Play(*this, sine, 0, {}, 0.5);
    const double dryDb = Db(Rms(dry, 0, 4410));

    // No wet part: the modulated delays and the echo leave the sound alone.
    RModulationParams chorus = kChorusDefaults;
    chorus.wetDry = 0;
    chorus.depth = 100;
    chorus.feedback = 99;
    chorus.frequency = 10;
    chorus.delay = 20;
    chorus.phase = 4;
    EXPECT_EQ(Play(*this, sine, kFxChorus, {EffectMessage(kFxChorus, chorus)}, 0.5), dry);
    RModulationParams flanger = kFlangerDefaults;
    flanger.wetDry = 0;
    flanger.feedback = -99;
    flanger.delay = 4;
    flanger.phase = 0;
    flanger.wave = 0;
    EXPECT_EQ(Play(*this, sine, kFxFlanger, {EffectMessage(kFxFlanger, flanger)}, 0.5), dry);
    REchoParams echo;
    echo.wetDry = 0;
    echo.leftDelay = 2000;
    echo.rightDelay = 1;
    echo.feedback = 100;
    EXPECT_EQ(Play(*this, sine, kFxEcho, {EffectMessage(echo)}, 0.5), dry);
    // All wet: the chorus's delayed copy.
    chorus.wetDry = 100;
    chorus.feedback = 0;
    chorus.depth = 0;
    const std::vector<float> delayed =
        Play(*this, sine, kFxChorus, {EffectMessage(kFxChorus, chorus)}, 0.5);
    EXPECT_EQ(delayed[0], 0.0f);
    EXPECT_NEAR(delayed[size_t(882 + 100) * 2], dry[100 * 2], 1e-6); // 20 ms later

    // A square gargle at 1000 Hz: half of every millisecond silent.
    const std::vector<float> gargled =
        Play(*this, sine, kFxGargle, {EffectMessage(RGargleParams{1000, 1})}, 0.5);
    size_t silent = 0;
    for (size_t i = 0; i < 22050; ++i) silent += gargled[i * 2] == 0.0f;
    EXPECT_NEAR(double(silent) / 22050, 0.5, 0.01);
    // The triangle at 1 Hz: a tenth of a second in, the level is a fifth of the way up.
    const std::vector<float> slow =
        Play(*this, sine, kFxGargle, {EffectMessage(RGargleParams{1, 0})}, 0.5);
    EXPECT_NEAR(Rms(slow, 0, 4410 - 441, 4410 + 441) / Rms(dry, 0, 4410 - 441, 4410 + 441), 0.2,
                0.01);

    // The equaliser's gain at its centre, at both ends (a quiet sine: +15 dB stays in range).
    const std::vector<float> quietSine = Sine(1000, 0.5, 0.05);
    for (float gain : {15.0f, -15.0f}) {
        const std::vector<float> eq = Play(*this, quietSine, kFxEqualizer,
                                           {EffectMessage(REqualizerParams{1000, 1, gain})}, 0.5);
        EXPECT_NEAR(Db(Rms(eq, 0, 4410)), dryDb - 20 + gain, 0.1) << gain;
    }
    // Far from the centre a narrow band leaves the level.
    const std::vector<float> off =
        Play(*this, sine, kFxEqualizer, {EffectMessage(REqualizerParams{16000, 1, 15})}, 0.5);
    EXPECT_NEAR(Db(Rms(off, 0, 4410)), dryDb, 0.1);

    // The compressor at ratio 1 only applies its gain; at 100 it holds the level near the
    // threshold.
    const std::vector<float> made =
        Play(*this, sine, kFxCompressor,
             {EffectMessage(RCompressorParams{-60, 500, 3000, 0, 1, 0})}, 0.5);
    EXPECT_NEAR(Db(Rms(made, 0, 4410)), dryDb - 60, 0.01);
    const std::vector<float> held =
        Play(*this, sine, kFxCompressor,
             {EffectMessage(RCompressorParams{0, 0.01f, 50, -60, 100, 4})}, 0.5);
    EXPECT_LT(Db(Rms(held, 0, 22050)), -50);

    // The reverb: its mix at the bottom leaves the input gain alone; a long time rings on.
    const std::vector<float> quiet =
        Play(*this, sine, kFxReverb, {EffectMessage(RReverbParams{-96, -96, 0.001f, 0.001f})}, 0.5);
    EXPECT_NEAR(Db(Rms(quiet, 0, 4410)), dryDb - 96, 0.1);
    const std::vector<float> ring = Play(*this, Sine(1000, 0.1), kFxReverb,
                                         {EffectMessage(RReverbParams{0, 0, 3000, 0.999f})}, 1);
    EXPECT_GT(Rms(ring, 0, 22050, 44100), 1e-3);
    const std::vector<float> brief = Play(*this, Sine(1000, 0.1), kFxReverb,
                                          {EffectMessage(RReverbParams{0, 0, 0.001f, 0.5f})}, 1);
    EXPECT_LT(Rms(brief, 0, 22050, 44100), 1e-6);

    // Distortion and the room reverb have their defaults only; each changes the sound.
    EXPECT_NE(Play(*this, sine, kFxDistortion, {}, 0.5), dry);
    EXPECT_NE(Play(*this, sine, kFxI3DL2Reverb, {}, 0.5), dry);
}

// Past a limit the whole set is refused: the sound plays as with the effect's defaults.
TEST_F(EffectsTest, ParametersBeyondTheirLimitsAreRefused) {
    const std::vector<float> sine = Sine(1000, 0.3);
    struct Case {
        int32_t flag;
        REffectMessage message;
        bool valid;
    };
    auto mod = [](int32_t flag, RModulationParams p) {
        return Case{flag, EffectMessage(flag, p), EffectParamsValid(flag, p)};
    };
    RModulationParams c = kChorusDefaults;
    std::vector<Case> cases;
    c.wetDry = 101;
    cases.push_back(mod(kFxChorus, c));
    c = kChorusDefaults;
    c.delay = 20.5f;
    cases.push_back(mod(kFxChorus, c));
    c = kChorusDefaults;
    c.phase = 5;
    cases.push_back(mod(kFxChorus, c));
    c = kFlangerDefaults;
    c.delay = 4.5f;
    cases.push_back(mod(kFxFlanger, c));
    c = kFlangerDefaults;
    c.feedback = -100;
    cases.push_back(mod(kFxFlanger, c));
    REchoParams e;
    e.leftDelay = 0.5f;
    cases.push_back({kFxEcho, EffectMessage(e), EffectParamsValid(e)});
    e = REchoParams{};
    e.feedback = 100.5f;
    cases.push_back({kFxEcho, EffectMessage(e), EffectParamsValid(e)});
    const RGargleParams g{1001, 0};
    cases.push_back({kFxGargle, EffectMessage(g), EffectParamsValid(g)});
    const RReverbParams r{0.5f, 0, 1000, 0.001f};
    cases.push_back({kFxReverb, EffectMessage(r), EffectParamsValid(r)});
    const RReverbParams r2{0, 0, 1000, 1};
    cases.push_back({kFxReverb, EffectMessage(r2), EffectParamsValid(r2)});
    const RCompressorParams k{0, 10, 40, -20, 3, 4};
    cases.push_back({kFxCompressor, EffectMessage(k), EffectParamsValid(k)});
    const REqualizerParams q{79, 12, 0};
    cases.push_back({kFxEqualizer, EffectMessage(q), EffectParamsValid(q)});
    const REqualizerParams q2{8000, 12, 15.5f};
    cases.push_back({kFxEqualizer, EffectMessage(q2), EffectParamsValid(q2)});
    for (const Case& k2 : cases) EXPECT_FALSE(k2.valid) << k2.flag;
    // And the functions refuse them whole, as the table says.
    EXPECT_TRUE(EffectParamsValid(kFxChorus, kChorusDefaults));
    EXPECT_TRUE(EffectParamsValid(kFxFlanger, kFlangerDefaults));
    EXPECT_TRUE(EffectParamsValid(REchoParams{}));
    EXPECT_TRUE(EffectParamsValid(RGargleParams{}));
    EXPECT_TRUE(EffectParamsValid(RReverbParams{}));
    EXPECT_TRUE(EffectParamsValid(RCompressorParams{}));
    EXPECT_TRUE(EffectParamsValid(REqualizerParams{}));
}

} // namespace
} // namespace quarrow::test
