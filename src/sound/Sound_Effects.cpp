/*
 * Implements nine stereo effects that change interleaved left/right float frames in place, along
 * with their parameter checks, the packing of parameters into flat float messages, and the chain
 * that runs them. CEffectChain builds the effects whose flags are set, in kFxChainOrder, through
 * MakeEffect. It runs Process on each of them in that order for every block, sends a Receive
 * message to the effect with the matching flag, and adds up their Tail lengths. An effect's Set
 * reads its floats in the order the matching EffectMessage writes them. The delay-based effects
 * share CDelayLine, and the filters share RBiquad.
 */
#include "sound/Sound_Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quarrow {

namespace {

// Every delay, rate and filter frequency below is turned into frames or radians per frame with
// this rate.
constexpr double kRate = platform::kAudioRate;
constexpr double kPi = std::numbers::pi;

// Both ends are included, so a range such as 0..100 accepts 0 and 100.
bool In(double v, double lo, double hi) {
    return v >= lo && v <= hi; // NaN is outside
}

// Decibels of amplitude: 0 dB gives 1, -20 dB gives 0.1, +6 dB gives about 2.
float DbToGain(double db) {
    return float(std::pow(10.0, db / 20.0));
}

// A delay line read at fractional places; its size is a power of two so that the place wraps
// with a mask.
class CDelayLine {
  public:
    // The buffer is rounded up to a power of two of at least 2, so Resize(5) gives 8 slots with
    // mask 7; longest_ becomes 4, the farthest Read allowed.
    void Resize(size_t n) {
        size_t size = 2;
        while (size < n) size *= 2;
        buf_.assign(size, 0.0f);
        mask_ = size - 1;
        // Asking for n slots lets Read reach n - 1 frames back. The reverb relies on this: it asks
        // for length + 1 so that it can read exactly `length`.
        longest_ = double(n - 1);
        pos_ = 0;
    }
    void Push(float x) {
        buf_[pos_] = x;
        pos_ = (pos_ + 1) & mask_;
    }
    // The sample `d` frames ago (1 <= d < the size asked for).
    float Read(double d) const {
        // Out-of-range delays are pinned rather than refused. Below 1 would read the slot about to
        // be written, and beyond longest_ would reach samples already overwritten.
        d = std::clamp(d, 1.0, longest_);
        const auto whole = size_t(d);
        const float t = float(d - double(whole));
        // pos_ is the next slot to write, so pos_ - 1 holds the newest sample (d = 1). The size_t
        // subtraction wraps, and the mask folds it back into the buffer. For example, d = 2.25
        // mixes 75% of the sample 2 frames back with 25% of the one 3 frames back.
        const float a = buf_[(pos_ - whole) & mask_];
        const float b = buf_[(pos_ - whole - 1) & mask_];
        return a + (b - a) * t;
    }

  private:
    std::vector<float> buf_ = std::vector<float>(2, 0.0f);
    size_t mask_ = 1;
    double longest_ = 1;
    size_t pos_ = 0;
};

// A biquad in direct form I.
struct RBiquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs are kept separately for channel 0 and channel 1, so one set
    // of coefficients filters both channels without the channels mixing. ch must be 0 or 1.
    std::array<double, 2> x1{}, x2{}, y1{}, y2{};
    float Run(int ch, float in) {
        const double x = in;
        const double y = b0 * x + b1 * x1[size_t(ch)] + b2 * x2[size_t(ch)] - a1 * y1[size_t(ch)] -
                         a2 * y2[size_t(ch)];
        x2[size_t(ch)] = x1[size_t(ch)];
        x1[size_t(ch)] = x;
        y2[size_t(ch)] = y1[size_t(ch)];
        y1[size_t(ch)] = y;
        return float(y);
    }
    // Divides every coefficient by a0, so Run can apply a0 = 1 implicitly.
    void Set(double nb0, double nb1, double nb2, double a0, double na1, double na2) {
        b0 = nb0 / a0, b1 = nb1 / a0, b2 = nb2 / a0, a1 = na1 / a0, a2 = na2 / a0;
    }
    // Peaking filter; the bandwidth in octaves.
    void Peak(double freq, double octaves, double db) {
        // A is the square root of the linear gain. With db = 0, A = 1, the numerator equals the
        // denominator and the filter passes everything unchanged.
        const double A = std::pow(10.0, db / 40.0);
        // The frequency is capped at 0.49 of the rate so that w0 stays below pi, where sin(w0)
        // would reach zero in the alpha term.
        const double w0 = 2 * kPi * std::min(freq, kRate * 0.49) / kRate;
        const double alpha =
            std::sin(w0) * std::sinh(std::log(2.0) / 2 * octaves * w0 / std::sin(w0));
        Set(1 + alpha * A, -2 * std::cos(w0), 1 - alpha * A, 1 + alpha / A, -2 * std::cos(w0),
            1 - alpha / A);
    }
    // Band pass with a peak gain of 1.
    void BandPass(double freq, double width) {
        const double w0 = 2 * kPi * std::min(freq, kRate * 0.49) / kRate;
        // Q is the centre over the width, with a floor of 0.05; for example, 2400 Hz centre and
        // 2400 Hz width give Q = 1.
        const double q = std::max(0.05, freq / width);
        const double alpha = std::sin(w0) / (2 * q);
        Set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w0), 1 - alpha);
    }
};

} // namespace

// The base every effect implements. The chain owns each one through a unique_ptr and calls it on
// one thread for both processing and setting.
class CEffect {
  public:
    virtual ~CEffect() = default;
    // lr holds `frames` interleaved stereo frames, so sample i of channel ch is lr[i * 2 + ch];
    // the result replaces the input.
    virtual void Process(float* lr, int frames) = 0;
    // v holds the effect's parameters in the order its EffectMessage packs them.
    virtual void Set(const float* v) = 0;
    // The number of frames the effect keeps sounding after its input stops; the chain adds these
    // together.
    virtual int64_t Tail() const { return 0; }
};

namespace {

// Chorus and flanger: a delay modulated by a low-frequency wave, fed back into itself.
class CModulation final : public CEffect {
  public:
    explicit CModulation(const RModulationParams& p) {
        // Both lines hold 50 ms, which covers the largest valid delay (20 ms) plus a swing of up
        // to half of it.
        for (CDelayLine& d : lines_) d.Resize(size_t(0.05 * kRate));
        Apply(p);
    }
    void Apply(const RModulationParams& p) {
        p_ = p;
        static constexpr double kPhase[] = {-0.5, -0.25, 0, 0.25, 0.5};
        // phase 0..4 selects a right-channel offset of -0.5..0.5 of an LFO cycle; for example, the
        // chorus default of 3 gives a quarter cycle, or 90 degrees.
        phaseOffset_ = kPhase[std::clamp(p.phase, 0, 4)];
    }
    void Set(const float* v) override {
        // The wave and phase arrive as floats and are truncated back to integers.
        Apply({v[0], v[1], v[2], v[3], int32_t(v[4]), v[5], int32_t(v[6])});
    }
    void Process(float* lr, int frames) override {
        const double wet = p_.wetDry / 100.0, fb = p_.feedback / 100.0;
        // The delay in milliseconds becomes frames, and the swing around it is up to half of that
        // delay scaled by depth. For the chorus defaults (16 ms, depth 10), the read point moves
        // between 15.2 and 16.8 ms.
        const double base = p_.delay / 1000.0 * kRate;
        const double swing = base * 0.5 * p_.depth / 100.0;
        const double inc = p_.frequency / kRate;
        for (int i = 0; i < frames; ++i) {
            for (int ch = 0; ch < 2; ++ch) {
                double ph = phase_ + (ch ? phaseOffset_ : 0);
                ph -= std::floor(ph);
                // The triangle is 4|ph - 0.5| - 1, which runs from 1 at ph = 0 down to -1 at ph =
                // 0.5 and back, matching the sine's range of -1..1.
                const double lfo =
                    p_.wave == 0 ? 4 * std::fabs(ph - 0.5) - 1 : std::sin(2 * kPi * ph);
                const float x = lr[i * 2 + ch];
                // The read comes before the push, so the line still holds only earlier frames and
                // the delay is at least one frame.
                const float d = lines_[size_t(ch)].Read(std::max(1.0, base + swing * lfo));
                // Feedback writes the delayed output back in with the input. The flanger's -50
                // gives fb = -0.5, which inverts each pass.
                lines_[size_t(ch)].Push(float(x + fb * d));
                lr[i * 2 + ch] = float((1 - wet) * x + wet * d);
            }
            phase_ += inc;
            phase_ -= std::floor(phase_);
        }
    }
    // One line's length of 50 ms, whatever the delay settings are.
    int64_t Tail() const override { return int64_t(0.05 * kRate); }

  private:
    RModulationParams p_;
    double phaseOffset_ = 0;
    double phase_ = 0;
    std::array<CDelayLine, 2> lines_;
};

class CEcho final : public CEffect {
  public:
    CEcho() {
        // 2.01 s leaves room for the longest valid delay of 2000 ms, since Read can reach only
        // size - 1 frames back.
        for (CDelayLine& d : lines_) d.Resize(size_t(2.01 * kRate));
    }
    // The five floats are wet/dry, feedback, left delay, right delay (both in ms) and pan delay,
    // in EffectMessage's order.
    void Set(const float* v) override { p_ = {v[0], v[1], v[2], v[3], int32_t(v[4])}; }
    void Process(float* lr, int frames) override {
        const double wet = p_.wetDry / 100.0, fb = p_.feedback / 100.0;
        // For example, 500 ms becomes half a second's worth of frames. Delays under one frame are
        // pinned to one by Read.
        const double dl = p_.leftDelay / 1000.0 * kRate, dr = p_.rightDelay / 1000.0 * kRate;
        for (int i = 0; i < frames; ++i) {
            const float xl = lr[i * 2], xr = lr[i * 2 + 1];
            const float el = lines_[0].Read(dl), er = lines_[1].Read(dr);
            // With the pan delay on, each channel's repeats feed the other side.
            const float backL = p_.panDelay ? er : el, backR = p_.panDelay ? el : er;
            lines_[0].Push(float(xl + fb * backL));
            lines_[1].Push(float(xr + fb * backR));
            lr[i * 2] = float((1 - wet) * xl + wet * el);
            lr[i * 2 + 1] = float((1 - wet) * xr + wet * er);
        }
    }
    // A fixed 4 s, whatever the feedback and delays are.
    int64_t Tail() const override { return int64_t(4 * kRate); }

  private:
    REchoParams p_;
    std::array<CDelayLine, 2> lines_;
};

class CGargle final : public CEffect {
  public:
    // Rate in Hz and wave, both truncated to integers.
    void Set(const float* v) override { p_ = {int32_t(v[0]), int32_t(v[1])}; }
    void Process(float* lr, int frames) override {
        const double inc = p_.rate / kRate;
        for (int i = 0; i < frames; ++i) {
            const double m =
                p_.wave == 1 ? (phase_ < 0.5 ? 1.0 : 0.0) : 1 - 2 * std::fabs(phase_ - 0.5);
            lr[i * 2] = float(lr[i * 2] * m);
            lr[i * 2 + 1] = float(lr[i * 2 + 1] * m);
            phase_ += inc;
            phase_ -= std::floor(phase_);
        }
    }

  private:
    RGargleParams p_;
    double phase_ = 0;
};

class CEqualizer final : public CEffect {
  public:
    // The defaults match REqualizerParams: 8000 Hz, 12 semitones, 0 dB, which is flat until Set
    // changes the gain.
    CEqualizer() { Set(std::array<float, 3>{8000, 12, 0}.data()); }
    // The bandwidth arrives in semitones and Peak takes octaves, so 12 semitones becomes 1 octave.
    void Set(const float* v) override { filter_.Peak(v[0], v[1] / 12.0, v[2]); }
    void Process(float* lr, int frames) override {
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch) lr[i * 2 + ch] = filter_.Run(ch, lr[i * 2 + ch]);
    }

  private:
    RBiquad filter_;
};

// Four damped combs and two all-passes a channel; the combs' feedback gives the reverb time.
class CReverbCore {
  public:
    CReverbCore() {
        // Delay lengths in frames for the four combs and two all-passes, used for both channels.
        static constexpr int kComb[] = {1557, 1617, 1491, 1422};
        static constexpr int kAll[] = {225, 556};
        for (int ch = 0; ch < 2; ++ch) {
            for (int k = 0; k < 4; ++k)
                combs_[size_t(ch)][size_t(k)].Resize(size_t(kComb[k] + ch * 23 + 1));
            for (int k = 0; k < 2; ++k)
                alls_[size_t(ch)][size_t(k)].Resize(size_t(kAll[k] + ch * 23 + 1));
        }
        for (int k = 0; k < 4; ++k) combLength_[size_t(k)] = kComb[k];
        for (int k = 0; k < 2; ++k) allLength_[size_t(k)] = kAll[k];
    }
    // `seconds` to fall by 60 dB; the highs fall `highRatio` times as long.
    void Set(double seconds, double highRatio) {
        seconds_ = std::max(seconds, 1e-6);
        for (int k = 0; k < 4; ++k)
            feedback_[size_t(k)] = std::pow(10.0, -3.0 * combLength_[size_t(k)] / kRate / seconds_);
        // damp_ is the weight of the old value in a one-pole low pass inside each comb's loop.
        // highRatio 0.83 gives 0.17, while the reverb default of 0.001 is pinned to 0.99, which
        // dulls the highs strongly.
        damp_ = std::clamp(1.0 - highRatio, 0.0, 0.99);
    }
    float Run(int ch, float x) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            CDelayLine& line = combs_[size_t(ch)][size_t(k)];
            const double y = line.Read(combLength_[size_t(k)]);
            double& s = store_[size_t(ch)][size_t(k)];
            // Only the feedback path is damped; the sum below uses the undamped comb output y.
            s = y * (1 - damp_) + s * damp_;
            line.Push(float(x + s * feedback_[size_t(k)]));
            sum += y;
        }
        // The average of the four combs keeps the level near that of a single comb.
        double out = sum * 0.25;
        for (int k = 0; k < 2; ++k) {
            CDelayLine& line = alls_[size_t(ch)][size_t(k)];
            const double d = line.Read(allLength_[size_t(k)]);
            // Each all-pass stage stores input plus half its delayed value and outputs the delayed
            // value minus half its input.
            line.Push(float(out + 0.5 * d));
            out = d - 0.5 * out;
        }
        return float(out);
    }
    // The tail follows the reverb time, capped at 10 s.
    int64_t Tail() const { return int64_t(std::min(seconds_, 10.0) * kRate); }

  private:
    std::array<std::array<CDelayLine, 4>, 2> combs_;
    std::array<std::array<CDelayLine, 2>, 2> alls_;
    std::array<std::array<double, 4>, 2> store_{};
    std::array<double, 4> feedback_{};
    std::array<int, 4> combLength_{};
    std::array<int, 2> allLength_{};
    double damp_ = 0;
    double seconds_ = 1;
};

class CReverb final : public CEffect {
  public:
    // The defaults match RReverbParams: 0 dB in, 0 dB mix, 1000 ms, high ratio 0.001.
    CReverb() { Set(std::array<float, 4>{0, 0, 1000, 0.001f}.data()); }
    void Set(const float* v) override {
        in_ = DbToGain(v[0]);
        mix_ = DbToGain(v[1]);
        // The time arrives in milliseconds and the core takes seconds.
        core_.Set(v[2] / 1000.0, v[3]);
    }
    void Process(float* lr, int frames) override {
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                const float x = lr[i * 2 + ch] * in_;
                // The input gain is applied before both the dry path and the reverb input, and the
                // mix scales only the reverb that is added on top.
                lr[i * 2 + ch] = x + mix_ * core_.Run(ch, x);
            }
    }
    int64_t Tail() const override { return core_.Tail(); }

  private:
    float in_ = 1, mix_ = 1;
    CReverbCore core_;
};

// The room reverb with the standard's default room (only its defaults can be set).
class CI3DL2Reverb final : public CEffect {
  public:
    // The standard's default room: a decay of 1.49 s, with the highs lasting 0.83 of that. Set
    // ignores its values, so these stay fixed.
    CI3DL2Reverb() { core_.Set(1.49, 0.83); }
    void Set(const float*) override {}
    void Process(float* lr, int frames) override {
        // Room -1000 and reverb +200 hundredths of a decibel.
        const float wet = DbToGain(-10.0) * DbToGain(2.0);
        // The wet gain works out to 10^-0.4, about 0.40, added on top of the unchanged dry signal.
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                const float x = lr[i * 2 + ch];
                lr[i * 2 + ch] = x + wet * core_.Run(ch, x);
            }
    }
    int64_t Tail() const override { return core_.Tail(); }

  private:
    CReverbCore core_;
};

class CCompressor final : public CEffect {
  public:
    CCompressor() {
        // The 5 ms lines cover the largest valid pre-delay of 4 ms.
        for (CDelayLine& d : lines_) d.Resize(size_t(0.005 * kRate));
        Set(std::array<float, 6>{0, 10, 200, -20, 3, 4}.data());
    }
    void Set(const float* v) override {
        p_ = {v[0], v[1], v[2], v[3], v[4], v[5]};
        // One-pole coefficients from a time constant in ms: a longer time gives a coefficient
        // closer to 1 and a slower envelope.
        attack_ = std::exp(-1.0 / (p_.attack / 1000.0 * kRate));
        release_ = std::exp(-1.0 / (p_.release / 1000.0 * kRate));
    }
    void Process(float* lr, int frames) override {
        const double makeup = p_.gain;
        const double lookahead = p_.predelay / 1000.0 * kRate;
        for (int i = 0; i < frames; ++i) {
            const double peak = std::max(std::fabs(lr[i * 2]), std::fabs(lr[i * 2 + 1]));
            const double c = peak > env_ ? attack_ : release_;
            // The envelope moves toward the louder of the two channels, using the attack
            // coefficient when rising and the release coefficient when falling.
            env_ = peak + (env_ - peak) * c;
            const double level = 20 * std::log10(std::max(env_, 1e-9));
            const double over = level - p_.threshold;
            // Above the threshold, the level is reduced to 1/ratio of the excess. With a threshold
            // of -20, a ratio of 3 and an envelope at -8 dB, the excess is 12 dB, the reduction 8
            // dB, and g is about 0.40 before makeup.
            const double reduction = over > 0 ? over * (1 - 1 / p_.ratio) : 0;
            const float g = DbToGain(makeup - reduction);
            for (int ch = 0; ch < 2; ++ch) {
                const float x = lr[i * 2 + ch];
                float y = x;
                // With a pre-delay of at least one frame, the gain computed from the current frame
                // is applied to a delayed frame, so the gain drops before a peak comes out.
                // Shorter pre-delays pass the sound undelayed.
                if (lookahead >= 1) {
                    y = lines_[size_t(ch)].Read(lookahead);
                    lines_[size_t(ch)].Push(x);
                }
                lr[i * 2 + ch] = y * g;
            }
        }
    }
    // The lookahead line's length, 5 ms.
    int64_t Tail() const override { return int64_t(0.005 * kRate); }

  private:
    RCompressorParams p_;
    double attack_ = 0, release_ = 0, env_ = 0;
    std::array<CDelayLine, 2> lines_;
};

// Low pass, a shaper whose drive grows with the edge, a band pass after it, and the gain.
class CDistortion final : public CEffect {
  public:
    CDistortion() {
        // Distortion has no Set values, so these defaults are fixed for its whole life.
        const RDistortionParams p;
        gain_ = DbToGain(p.gain);
        // Edge 0..100 sets the drive to 1..51; the default of 15 gives 8.5.
        drive_ = 1 + p.edge / 100.0 * 50;
        // The one-pole low-pass coefficient for the pre-filter cutoff; a higher cutoff gives a
        // coefficient nearer 1 and passes more highs.
        lowpass_ = 1 - std::exp(-2 * kPi * p.preLowpass / kRate);
        post_.BandPass(p.postCenter, p.postBandwidth);
    }
    void Set(const float*) override {}
    void Process(float* lr, int frames) override {
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                double& s = state_[size_t(ch)];
                s += (lr[i * 2 + ch] - s) * lowpass_;
                // tanh limits the driven signal softly to -1..1, and a higher drive flattens it
                // sooner.
                const double shaped = std::tanh(s * drive_);
                lr[i * 2 + ch] = post_.Run(ch, float(shaped)) * gain_;
            }
    }

  private:
    float gain_ = 1;
    double drive_ = 1, lowpass_ = 1;
    std::array<double, 2> state_{};
    RBiquad post_;
};

// Builds an effect set to its defaults. Each flag in kFxChainOrder has a case here, so the chain
// never gets null; other values return nullptr.
std::unique_ptr<CEffect> MakeEffect(int32_t flag) {
    switch (flag) {
    case kFxChorus:
        return std::make_unique<CModulation>(kChorusDefaults);
    case kFxFlanger:
        return std::make_unique<CModulation>(kFlangerDefaults);
    case kFxEcho: {
        auto e = std::make_unique<CEcho>();
        // The default parameter struct is sent through its own message, so Set reads exactly the
        // layout it expects.
        e->Set(EffectMessage(REchoParams{}).values);
        return e;
    }
    case kFxGargle: {
        auto e = std::make_unique<CGargle>();
        e->Set(EffectMessage(RGargleParams{}).values);
        return e;
    }
    case kFxEqualizer:
        return std::make_unique<CEqualizer>();
    case kFxReverb:
        return std::make_unique<CReverb>();
    case kFxCompressor:
        return std::make_unique<CCompressor>();
    case kFxDistortion:
        return std::make_unique<CDistortion>();
    case kFxI3DL2Reverb:
        return std::make_unique<CI3DL2Reverb>();
    default:
        return nullptr;
    }
}

} // namespace

bool EffectParamsValid(int32_t effect, const RModulationParams& p) {
    // The flanger accepts delays up to 4 ms and the chorus up to 20 ms; the other bounds are
    // shared. NaN in any field fails In.
    const double maxDelay = effect == kFxFlanger ? 4 : 20;
    return In(p.wetDry, 0, 100) && In(p.depth, 0, 100) && In(p.feedback, -99, 99) &&
           In(p.frequency, 0, 10) && (p.wave == 0 || p.wave == 1) && In(p.delay, 0, maxDelay) &&
           In(p.phase, 0, 4);
}
bool EffectParamsValid(const REchoParams& p) {
    return In(p.wetDry, 0, 100) && In(p.feedback, 0, 100) && In(p.leftDelay, 1, 2000) &&
           In(p.rightDelay, 1, 2000) && (p.panDelay == 0 || p.panDelay == 1);
}
bool EffectParamsValid(const RGargleParams& p) {
    return In(p.rate, 1, 1000) && (p.wave == 0 || p.wave == 1);
}
bool EffectParamsValid(const RReverbParams& p) {
    return In(p.inGain, -96, 0) && In(p.mix, -96, 0) && In(p.time, 0.001, 3000) &&
           In(p.highRatio, 0.001, 0.999);
}
bool EffectParamsValid(const RCompressorParams& p) {
    return In(p.gain, -60, 60) && In(p.attack, 0.01, 500) && In(p.release, 50, 3000) &&
           In(p.threshold, -60, 0) && In(p.ratio, 1, 100) && In(p.predelay, 0, 4);
}
bool EffectParamsValid(const REqualizerParams& p) {
    return In(p.center, 80, 16000) && In(p.bandwidth, 1, 36) && In(p.gain, -15, 15);
}

// Chorus and flanger share a layout, so the caller names which of the two the message is for.
REffectMessage EffectMessage(int32_t effect, const RModulationParams& p) {
    return {effect,
            {p.wetDry, p.depth, p.feedback, p.frequency, float(p.wave), p.delay, float(p.phase)}};
}
REffectMessage EffectMessage(const REchoParams& p) {
    return {kFxEcho, {p.wetDry, p.feedback, p.leftDelay, p.rightDelay, float(p.panDelay)}};
}
REffectMessage EffectMessage(const RGargleParams& p) {
    return {kFxGargle, {float(p.rate), float(p.wave)}};
}
REffectMessage EffectMessage(const RReverbParams& p) {
    return {kFxReverb, {p.inGain, p.mix, p.time, p.highRatio}};
}
REffectMessage EffectMessage(const RCompressorParams& p) {
    return {kFxCompressor, {p.gain, p.attack, p.release, p.threshold, p.ratio, p.predelay}};
}
REffectMessage EffectMessage(const REqualizerParams& p) {
    return {kFxEqualizer, {p.center, p.bandwidth, p.gain}};
}

CEffectChain::CEffectChain(int32_t flags) : flags_(flags) {
    // Effects are created in kFxChainOrder rather than in flag-bit order, so the equalizer (64)
    // runs before reverb (16).
    for (int32_t flag : kFxChainOrder)
        if (flags & flag) effects_.emplace_back(flag, MakeEffect(flag));
}

CEffectChain::~CEffectChain() = default;

void CEffectChain::Process(float* lr, int frames) {
    // Each effect receives the previous effect's output, in place, in chain order.
    for (auto& [flag, effect] : effects_) effect->Process(lr, frames);
}

void CEffectChain::Receive(int what, const float* values) {
    // Each flag appears at most once, so a message reaches one effect at most; a flag not in the
    // chain is dropped.
    for (auto& [flag, effect] : effects_)
        if (flag == what) effect->Set(values);
}

int64_t CEffectChain::TailFrames() const {
    int64_t tail = 0;
    // The tails add up. For example, echo (4 s) plus reverb at 1000 ms gives 5 s of frames.
    for (const auto& [flag, effect] : effects_) tail += effect->Tail();
    return tail;
}

} // namespace quarrow
