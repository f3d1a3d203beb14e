/*
 * Runs the sound engine over platform::AudioMixer. Samples live in CAudio::samples and are indexed
 * by id, and freed slots (inUse false) are reused. Kinds 0 to 2 get a mixer bus of their own: kind
 * 1 plays on the main bus as the single music voice, and kind 2 alone accepts 3D settings. Kind 3
 * goes through the media fields (mediaSample, mediaVoice, mediaFile), one media sound at a time.
 * The voices started from a sample are kept in its list and pruned once they end, which is how
 * playing is detected. Sound_Start creates the mixer that most calls need, and Sound_Step runs at
 * the end of each game step.
 */
#include "sound/Sound_DirectX.h"

#include "data/Support_Real.h"
#include "platform/Platform_File.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace quarrow {

namespace {

constexpr double kSpeedOfSound = 343; // units a second

// Null when there is no audio state, when the id is out of range, or when the slot was freed.
// Every public operation does nothing in that case.
RSoundSample* Sample(int id) {
    CAudio* a = CurrentAudio();
    if (!a || id < 0 || size_t(id) >= a->samples.size() || !a->samples[size_t(id)].inUse)
        return nullptr;
    return &a->samples[size_t(id)];
}

// Turns hundredths of a decibel into an amplitude factor, 10^(mb/2000). For example, -600 gives
// about 0.501, and -10000 or below is exact silence.
float MillibelGain(double mb) {
    return mb <= -10000 ? 0.0f : float(std::pow(10.0, mb / 2000.0));
}

// Drops the voices that ended.
void Prune(RSoundSample& s) {
    platform::AudioMixer& m = *Audio().mixer;
    std::erase_if(s.voices, [&](int v) { return !m.VoicePlaying(v); });
}

// The gains and rate of a 3D sound heard by the listener at the origin, facing +z with +x to
// the right, standing still.
void Apply3D(RSoundSample& s) {
    // The distance term is inverse distance with d clamped to the min..max range. With min 1 and d
    // 10, mb = 2000·log10(0.1) = -2000, a gain of 0.1, and beyond max the level stays fixed. A min
    // distance of 0 silences any sound away from the origin.
    const RSound3D& p = s.space;
    const double d = std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y +
                               p.position.z * p.position.z);
    double mb = 0;
    const double clamped =
        std::clamp(d, std::max(p.minDistance, 1e-9), std::max(p.maxDistance, 1e-9));
    if (clamped > p.minDistance && p.minDistance > 0)
        mb += 2000 * std::log10(p.minDistance / clamped);
    if (p.minDistance <= 0 && d > 0) mb = -10000;
    // The cone: full level inside half the inner angle, the outside volume past half the
    // outer, a straight line in decibels between.
    const double ol = std::sqrt(p.coneOrientation.x * p.coneOrientation.x +
                                p.coneOrientation.y * p.coneOrientation.y +
                                p.coneOrientation.z * p.coneOrientation.z);
    if (d > 0 && ol > 0 && (p.insideAngle < 360 || p.outsideAngle < 360)) {
        // This is the cosine between the cone's axis and the direction from the sound to the
        // listener (the negated position). With inside 90 and outside 180, the half angles are 45
        // and 90, so at 67.5° half of outsideVolume is applied.
        const double cosine =
            -(p.position.x * p.coneOrientation.x + p.position.y * p.coneOrientation.y +
              p.position.z * p.coneOrientation.z) /
            (d * ol);
        const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / std::numbers::pi;
        const double inside = std::clamp(p.insideAngle, 0, 360) / 2.0;
        const double outside = std::max(inside, std::clamp(p.outsideAngle, 0, 360) / 2.0);
        if (angle >= outside)
            mb += p.outsideVolume;
        else if (angle > inside)
            mb += p.outsideVolume * (angle - inside) / (outside - inside);
    }
    // The far ear hears up to 20 dB less as the sound moves to the side.
    const double side = d > 0 ? p.position.x / d : 0;
    // side runs from -1 to 1. At side 1 (fully right), the left ear gets -2000 mb, a gain of 0.1,
    // and the right ear stays at g.
    const float g = MillibelGain(mb);
    const float left = g * MillibelGain(side > 0 ? -2000 * side : 0);
    const float right = g * MillibelGain(side < 0 ? 2000 * side : 0);
    // Doppler: the speed towards the listener raises the pitch.
    double rate = 1;
    if (d > 0) {
        // towards is the radial speed toward the origin. With towards 34.3, rate = 343/308.7 ≈
        // 1.11. The c/64 floor caps the rate at 64 once the sound approaches at or above the speed
        // of sound.
        const double towards = -(p.velocity.x * p.position.x + p.velocity.y * p.position.y +
                                 p.velocity.z * p.position.z) /
                               d;
        rate = kSpeedOfSound / std::max(kSpeedOfSound - towards, kSpeedOfSound / 64);
    }
    Audio().mixer->SetBusSpatial(s.bus, left, right, rate);
}

// A MIDI sound whose buffer was played at another tempo is played again first.
void FollowTempo(RSoundSample& s) {
    CAudio& a = Audio();
    // The tempo is recorded even when rendering fails, so the old buffer stays and no retry
    // happens until the tempo changes again.
    if (!s.song || s.renderedTempo == a.masterTempo) return;
    if (auto b = platform::RenderMidi(*s.song, a.masterTempo)) s.buffer = std::move(b);
    s.renderedTempo = a.masterTempo;
}

std::shared_ptr<const platform::AudioBuffer> Decode(std::span<const uint8_t> data,
                                                    RSoundSample& s) {
    // The parsed MIDI song is kept in s.song so FollowTempo can render it again later. Other data
    // goes through DecodeSoundFile. The answer is null on failure.
    if (platform::IsMidiFile(data)) {
        auto song = std::make_shared<platform::RMidiSong>();
        if (!platform::ReadMidiFile(data, *song)) return nullptr;
        s.song = song;
        s.renderedTempo = Audio().masterTempo;
        return platform::RenderMidi(*song, s.renderedTempo);
    }
    return platform::DecodeSoundFile(data);
}

} // namespace

int32_t Sound_VolumeLaw(double value) {
    // 1 gives 0 and 0 gives -9600. Values above 1 come out positive and values below 0 come out
    // below -9600, and Sound_SetVolume ignores both. The int64 clamp keeps huge inputs within
    // int32.
    return int32_t(std::clamp<int64_t>(RoundToInt64(9600 * value) - 9600, INT32_MIN, INT32_MAX));
}

int32_t Sound_PanLaw(double value) {
    // -1 gives -10000 and 1 gives 10000. Sound_SetPan ignores anything beyond that.
    return RoundToInt32(10000 * value);
}

int32_t Sound_MasterVolumeLaw(double value) {
    // 1 gives 1000 and 0.5 gives -4500. Anything at or below about 0 stops at -10000.
    return int32_t(std::clamp<int64_t>(RoundToInt64(11000 * value - 10000), -10000, 1000));
}

bool Sound_Start(bool device, const std::string& wavFile, std::string& error) {
    // The engine shuts down first, so Sound_Start can be called again. When the device fails,
    // performance is false: Sound_NewSample then forces kind 3 and Sound_LoadFromMemory refuses. A
    // WAV that cannot be opened answers false but leaves the mixer in place.
    Sound_Shutdown();
    CAudio& a = Audio();
    a.mixer = std::make_unique<platform::AudioMixer>();
    a.performance = true;
    a.stepNumerator = 0;
    if (device) {
        std::string reason;
        if (!a.mixer->OpenDevice(reason)) {
            a.performance = false;
            if (a.showMessage) a.showMessage("No sound device detected. Sounds might not play.");
        }
    }
    if (!wavFile.empty() && !a.wav.Open(wavFile, error)) return false;
    return true;
}

void Sound_Shutdown() {
    CAudio& a = Audio();
    if (!a.mixer) return;
    // Each sample is freed while the list still holds it, because Sound_FreeSample finds the
    // sample through Sample().
    for (size_t i = 0; i < a.samples.size(); ++i) Sound_FreeSample(int(i));
    a.samples.clear();
    a.mixer->CloseDevice();
    a.mixer.reset();
    a.wav.Close();
    a.mediaSample = a.mediaVoice = a.musicVoice = -1;
    a.mediaFile.clear();
}

int Sound_NewSample(int32_t kind) {
    CAudio& a = Audio();
    if (!a.mixer) return -1;
    // A new sample takes the first free slot or appends one, which can move the vector and
    // invalidate earlier Sample() pointers. A failed bus demotes the sample to kind 3.
    if (!a.performance) kind = 3;
    size_t id = 0;
    while (id < a.samples.size() && a.samples[id].inUse) ++id;
    if (id == a.samples.size()) a.samples.emplace_back();
    RSoundSample& s = a.samples[id];
    s = RSoundSample{};
    s.inUse = true;
    s.kind = kind;
    if (kind >= 0 && kind <= 2) {
        s.bus = a.mixer->NewBus();
        if (s.bus < 0) s.kind = 3;
    }
    return int(id);
}

int Sound_LoadFromMemory(std::span<const uint8_t> data, int32_t kind) {
    CAudio& a = Audio();
    // Memory data has no file name for the media player, so this function refuses without a
    // device. Kind 3, asked for or forced, frees the slot and answers -1.
    if (!a.mixer || !a.performance) return -1;
    const int id = Sound_NewSample(kind);
    RSoundSample* s = Sample(id);
    if (!s) return -1;
    if (s->kind != 3) s->buffer = Decode(data, *s);
    if (s->kind == 3 || !s->buffer) {
        Sound_FreeSample(id);
        return -1;
    }
    return id;
}

int Sound_LoadFromFile(const std::string& name, int32_t kind) {
    if (!platform::FileExists(name)) return -1;
    const int id = Sound_NewSample(kind);
    RSoundSample* s = Sample(id);
    if (!s) return -1;
    std::ifstream in(name, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Decoding is tried for kind 3 as well, and Sound_Play uses that buffer for the media voice.
    // On failure the id is still returned, demoted to kind 3 with the file name kept.
    s->buffer = Decode(data, *s);
    if (!s->buffer && s->kind != 3) {
        // What the engine cannot take goes to the media player, which cannot play it either.
        if (s->bus >= 0) Audio().mixer->FreeBus(s->bus);
        s->bus = -1;
        s->kind = 3;
    }
    if (s->kind == 3) s->fileName = name;
    return id;
}

void Sound_FreeSample(int id) {
    RSoundSample* s = Sample(id);
    if (!s) return;
    CAudio& a = Audio();
    // The sample is stopped before its bus is freed. If it was the current media sound, the media
    // fields are cleared so a later Play or Stop does not refer to the reused slot.
    Sound_Stop(id);
    if (s->bus >= 0) a.mixer->FreeBus(s->bus);
    if (a.mediaSample == id) {
        a.mediaSample = a.mediaVoice = -1;
        a.mediaFile.clear();
    }
    *s = RSoundSample{};
}

int32_t Sound_SampleKind(int id) {
    const RSoundSample* s = Sample(id);
    return s ? s->kind : -1;
}

void Sound_Play(int id, bool loop) {
    RSoundSample* s = Sample(id);
    if (!s) return;
    CAudio& a = Audio();
    platform::AudioMixer& m = *a.mixer;
    if (s->kind == 3) {
        // A kind 3 sound needs a name shorter than 127 characters and a file that still exists.
        // Any earlier media voice stops, so only one media sound plays at once, and the media
        // voice plays on the main bus.
        if (s->fileName.size() >= 127) {
            if (a.showMessage) a.showMessage("Music file name too long for player.");
            return;
        }
        if (!platform::FileExists(s->fileName)) return;
        m.StopVoice(a.mediaVoice);
        a.mediaSample = id;
        a.mediaFile = s->fileName;
        a.mediaVoice = s->buffer ? m.Play(s->buffer, platform::AudioMixer::kMainBus, loop) : -1;
        return;
    }
    // MIDI data is rendered again at the current master tempo before playing. Ended voices are
    // pruned so the list holds only live ones.
    FollowTempo(*s);
    Prune(*s);
    if (s->kind == 1) {
        // The primary segment: it replaces whatever music was playing.
        m.StopVoice(a.musicVoice);
        a.musicVoice = m.Play(s->buffer, platform::AudioMixer::kMainBus, loop);
        if (a.musicVoice >= 0) s->voices.push_back(a.musicVoice);
        return;
    }
    const int v = m.Play(s->buffer, s->bus, loop);
    if (v >= 0) s->voices.push_back(v);
}

void Sound_Stop(int id) {
    RSoundSample* s = Sample(id);
    if (!s) return;
    CAudio& a = Audio();
    if (s->kind == 3) {
        // Media ownership is matched by file name, not by id, so any kind 3 sample with the same
        // file stops the media voice.
        if (a.mediaFile == s->fileName && !a.mediaFile.empty()) {
            a.mixer->StopVoice(a.mediaVoice);
            a.mediaVoice = -1;
        }
        return;
    }
    for (int v : s->voices) a.mixer->StopVoice(v);
    s->voices.clear();
}

bool Sound_IsPlaying(int id) {
    RSoundSample* s = Sample(id);
    if (!s) return false;
    CAudio& a = Audio();
    if (s->kind == 3)
        return !a.mediaFile.empty() && a.mediaFile == s->fileName &&
               a.mixer->VoicePlaying(a.mediaVoice);
    Prune(*s);
    return !s->voices.empty();
}

void Sound_StopAll() {
    CAudio* a = CurrentAudio();
    if (!a) return;
    // Sound_Stop ignores free slots, so every slot can be passed.
    for (size_t i = 0; i < a->samples.size(); ++i) Sound_Stop(int(i));
}

void Sound_SetVolume(int id, double value, int64_t milliseconds) {
    RSoundSample* s = Sample(id);
    if (!s || s->kind == 3) return;
    const int32_t mb = Sound_VolumeLaw(value);
    // The device refuses what lies outside its range.
    if (mb < -9600 || mb > 0) return;
    Audio().mixer->SetBusVolume(s->bus, mb,
                                std::max<int64_t>(0, milliseconds) * platform::kAudioRate / 1000);
}

void Sound_SetPan(int id, double value) {
    RSoundSample* s = Sample(id);
    if (!s || s->kind == 3) return;
    const int32_t p = Sound_PanLaw(value);
    if (p < -10000 || p > 10000) return;
    // A pan to the right (p > 0) lowers the left gain by p. A pan of 0.5 gives 5000, so the left
    // gain is 10^-2.5 ≈ 0.003 while the right stays at 1.
    Audio().mixer->SetBusPan(s->bus, MillibelGain(p > 0 ? -p : 0), MillibelGain(p < 0 ? p : 0));
}

void Sound_SetEffects(int id, int32_t flags) {
    RSoundSample* s = Sample(id);
    if (!s || s->kind == 3) return;
    // A playing buffer keeps its chain.
    Prune(*s);
    if (!s->voices.empty()) return;
    // Only the low 9 effect bits are kept. Flags of 0 remove the processor from the bus.
    flags &= 511;
    s->effects = flags;
    Audio().mixer->SetBusProcessor(s->bus, flags ? std::make_shared<CEffectChain>(flags) : nullptr);
}

void Sound_SendEffect(int id, const REffectMessage& message) {
    RSoundSample* s = Sample(id);
    // A message is dropped unless Sound_SetEffects has enabled its effect bit for the sample.
    if (!s || s->kind == 3 || !(s->effects & message.effect)) return;
    Audio().mixer->SendToProcessor(s->bus, message.effect, message.values,
                                   platform::AudioMixer::kMaxValues);
}

void Sound_Set3DPosition(int id, double x, double y, double z) {
    RSoundSample* s = Sample(id);
    if (!s || s->kind != 2) return;
    s->space.position = {x, y, z};
    Apply3D(*s);
}

void Sound_Set3DVelocity(int id, double x, double y, double z) {
    RSoundSample* s = Sample(id);
    if (!s || s->kind != 2) return;
    s->space.velocity = {x, y, z};
    Apply3D(*s);
}

void Sound_Set3DDistance(int id, double minimum, double maximum) {
    RSoundSample* s = Sample(id);
    if (!s || s->kind != 2) return;
    // The minimum is floored at 0, while the maximum is stored as given.
    s->space.minDistance = std::max(0.0, minimum);
    s->space.maxDistance = maximum;
    Apply3D(*s);
}

void Sound_Set3DCone(int id, double x, double y, double z, int32_t inside, int32_t outside,
                     double outsideVolume) {
    RSoundSample* s = Sample(id);
    if (!s || s->kind != 2) return;
    s->space.coneOrientation = {x, y, z};
    s->space.insideAngle = inside;
    s->space.outsideAngle = outside;
    // A volume of 0..1 maps to -10000..0 hundredths of a decibel, so 0.5 gives -5000.
    s->space.outsideVolume =
        std::clamp(RoundToInt64(10000 * outsideVolume - 10000), int64_t(-10000), int64_t(0));
    Apply3D(*s);
}

void Sound_MasterVolume(double value) {
    CAudio& a = Audio();
    if (!a.mixer) return;
    // 10 dB of headroom: the law's top (+10 dB) is full scale, its ratios stay.
    a.mixer->SetMasterGain(MillibelGain(Sound_MasterVolumeLaw(value) - 1000));
}

void Sound_MasterTempo(double factor) {
    // The tempo is clamped to 0.01..100. MIDI samples follow it only on their next Sound_Play,
    // through FollowTempo.
    Audio().masterTempo = std::clamp(factor, 0.01, 100.0);
}

void Sound_SearchDirectory(const std::string& folder) {
    Audio().searchDirectory = folder;
}

void Sound_Step(int32_t speed) {
    CAudio* a = CurrentAudio();
    if (!a || !a->mixer) return;
    if (a->mixer->DeviceOpen()) {
        a->mixer->Commit();
        return;
    }
    // Speed is floored at 1 so the division cannot be by zero. The remainder carries over between
    // steps, so every `speed` steps render exactly kAudioRate frames. At a rate of 1000 and a
    // speed of 3, the steps render 333, 333 and 334 frames. The buffer holds two values per frame,
    // one for each stereo channel.
    speed = std::max(speed, 1);
    a->stepNumerator += platform::kAudioRate;
    const int64_t frames = a->stepNumerator / speed;
    a->stepNumerator -= frames * speed;
    a->stepBuffer.resize(size_t(frames) * 2);
    a->mixer->Render(a->stepBuffer.data(), int(frames));
    a->wav.Write(a->stepBuffer.data(), frames);
}

} // namespace quarrow
