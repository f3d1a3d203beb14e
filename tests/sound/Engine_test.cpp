/*
 * Drives the sound engine beyond the plain mixer: MIDI files written, read, rendered and
 * tempo-scaled; each encoded file format decoded and resampled; 3D distance, panning, cone and
 * Doppler; multimedia sounds sharing one player; failed reloads; CD queries with no drive; MCI
 * string commands; and a start with no audio device. Most tests run on the SoundTest fixture. Its
 * Render advances the engine's mixer and returns interleaved left/right frames at 44100 a second,
 * as the frame counts show (4410 frames is 0.1 s). Audio() gives the engine's shared state,
 * including its message and command hooks.
 */
#include "Sound_Fixture.h"

#include "platform/Audio_Midi.h"
#include "sound/Sound_Main.h"
#include "sound/Support_CD.h"

#include <filesystem>
#include <fstream>

namespace quarrow::test {
namespace {

using EngineTest = SoundTest;

// The frames of `lr` whose level passes `floor` on either channel: first and last.
std::pair<int64_t, int64_t> Audible(const std::vector<float>& lr, float floor = 1e-3f) {
    // Both ends stay -1 when no frame passes the floor.
    int64_t first = -1, last = -1;
    for (size_t i = 0; i < lr.size() / 2; ++i)
        if (std::fabs(lr[i * 2]) > floor || std::fabs(lr[i * 2 + 1]) > floor) {
            if (first < 0) first = int64_t(i);
            last = int64_t(i);
        }
    return {first, last};
}

// A tempo of 500000 microseconds per quarter is 120 beats a minute. The second note ends 1440
// ticks in, three quarters, hence 1.5 s.
TEST_F(EngineTest, MidiNotesSoundAndTempoChangesTheLength) {
    // Two quarter notes with a quarter's rest between, at 120 beats a minute: 1.5 s.
    const std::vector<uint8_t> midi =
        platform::WriteMidiFile({{0, 480, 60, 110, 0}, {960, 480, 67, 110, 0}}, 500000);
    platform::RMidiSong song;
    ASSERT_TRUE(platform::ReadMidiFile(midi, song));
    EXPECT_EQ(song.lengthMicros, 1500000);
    ASSERT_EQ(song.events.size(), 6u);

    const auto normal = platform::DecodeSoundFile(midi);
    ASSERT_NE(normal, nullptr);
    // 66150 frames is 1.5 s at 44100. The windows check 0.05–0.45 s inside the first note,
    // 1.05–1.45 s inside the second, and 0.75–1.0 s in the rest.
    EXPECT_EQ(normal->Frames(), 66150);
    const std::vector<float>& s = normal->samples;
    auto level = [&](const std::vector<float>& lr, int64_t from, int64_t to) {
        std::vector<float> part(lr.begin() + from * 2, lr.begin() + to * 2);
        return Rms(part, 0);
    };
    EXPECT_GT(level(s, 2205, 19845), 0.01);                        // the first note
    EXPECT_GT(level(s, 46305, 63945), 0.01);                       // the second
    EXPECT_LT(level(s, 33075, 44100), level(s, 2205, 19845) / 10); // the rest, bar the release

    // Through the engine, at twice the tempo: half as long.
    Sound_MasterTempo(2);
    const int id = Sound_LoadFromMemory(midi, 0);
    ASSERT_GE(id, 0);
    Sound_Play(id, false);
    const std::vector<float> fast = Render(1.5);
    const auto [first, last] = Audible(fast);
    EXPECT_LT(first, 200);
    EXPECT_GT(last, 33075 - 4410);
    EXPECT_LT(last, 33075 + 4410); // the release of the last note may ring a little
    EXPECT_FALSE(Sound_IsPlaying(id));
}

TEST_F(EngineTest, MidiReaderRefusesBrokenFiles) {
    const std::vector<uint8_t> good = platform::WriteMidiFile({{0, 480, 60, 100, 0}}, 500000);
    platform::RMidiSong song;
    std::vector<std::vector<uint8_t>> bad;
    // The header ends at byte 14 and the track's length is in bytes 18–21, so 20 bytes cuts the
    // length field itself.
    bad.emplace_back(good.begin(), good.begin() + 20); // cut inside the track
    std::vector<uint8_t> format2 = good;
    // Bytes 8–9 hold the format and bytes 12–13 the division, so these two copies set format 2 and
    // a zero division.
    format2[9] = 2;
    bad.push_back(format2);
    std::vector<uint8_t> noDivision = good;
    noDivision[12] = noDivision[13] = 0;
    bad.push_back(noDivision);
    std::vector<uint8_t> longDelta = good;
    // A delta of five bytes.
    longDelta.insert(longDelta.begin() + 22, {0x80, 0x80, 0x80, 0x80});
    // The inserted bytes make the first delta five bytes long. Raising the length's low byte by 4
    // keeps the chunk length right, so only the over-long delta is wrong.
    longDelta[21] = uint8_t(longDelta[21] + 4);
    bad.push_back(longDelta);
    for (const auto& b : bad) EXPECT_FALSE(platform::ReadMidiFile(b, song));
    EXPECT_TRUE(platform::ReadMidiFile(good, song));
}

TEST_F(EngineTest, EveryFileKindDecodes) {
    const std::vector<float> sine = Sine(441, 0.25);
    for (auto format : {platform::ESoundFileFormat::Wav16, platform::ESoundFileFormat::Ogg,
                        platform::ESoundFileFormat::Flac, platform::ESoundFileFormat::Mp3}) {
        const auto bytes =
            platform::EncodeSoundFile(format, sine.data(), int64_t(sine.size()), 1, kRate);
        ASSERT_FALSE(bytes.empty()) << int(format);
        const auto buffer = platform::DecodeSoundFile(bytes);
        ASSERT_NE(buffer, nullptr) << int(format);
        // Lossy coders may add a little at either end.
        EXPECT_NEAR(double(buffer->Frames()), double(sine.size()), 3000) << int(format);
        std::vector<float> mid(buffer->samples.begin() + 4000, buffer->samples.begin() + 16000);
        // 0.5 / sqrt(2) is the RMS of a sine of amplitude 0.5. The middle window keeps any padding
        // at the ends out of the measure.
        EXPECT_NEAR(Rms(mid, 0), 0.5 / std::sqrt(2.0), 0.02) << int(format);
    }
    // Another rate is brought to the mixer's.
    const std::vector<float> low = Sine(441, 0.5);
    const auto at22 = platform::DecodeSoundFile(platform::EncodeSoundFile(
        platform::ESoundFileFormat::WavFloat, low.data(), 11025, 1, 22050));
    ASSERT_NE(at22, nullptr);
    // 11025 frames at 22050 Hz is 0.5 s, which becomes 22050 frames at the mixer's rate.
    EXPECT_EQ(at22->Frames(), 22050);
    EXPECT_EQ(platform::DecodeSoundFile(std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2, 3}),
              nullptr);
}

TEST_F(EngineTest, ThreeDimensionalSounds) {
    const std::vector<float> sine = Sine(441, 0.2);
    const double dry = Db(0.5 / std::sqrt(2.0));
    auto play = [&](auto setup) {
        // Kind 2 is the kind that takes 3D settings here; kind 0 ignores them (see below).
        const int id = Load(sine, 2);
        setup(id);
        Sound_Play(id, false);
        const std::vector<float> out = Render(0.2);
        Sound_FreeSample(id);
        return out;
    };
    // At the listener: as dry.
    std::vector<float> here = play([](int) {});
    EXPECT_NEAR(Db(Rms(here, 0)), dry, 0.01);
    // Ten times the minimum distance ahead: 20 dB down on both sides.
    std::vector<float> far = play([](int id) { Sound_Set3DPosition(id, 0, 0, 10); });
    // At ten times the minimum distance the level falls by 20 * log10(10) = 20 dB.
    EXPECT_NEAR(Db(Rms(far, 0)), dry - 20, 0.01);
    EXPECT_NEAR(Db(Rms(far, 1)), dry - 20, 0.01);
    // Past the maximum distance the level stays.
    std::vector<float> capped = play([](int id) {
        Sound_Set3DDistance(id, 1, 4);
        Sound_Set3DPosition(id, 0, 0, 40);
    });
    // With the maximum distance at 4, position 40 is treated as 4: 20 * log10(4) = 12.04 dB down.
    EXPECT_NEAR(Db(Rms(capped, 0)), dry - 12.04, 0.01);
    // On the right: the left ear hears less.
    std::vector<float> right = play([](int id) { Sound_Set3DPosition(id, 1, 0, 0); });
    EXPECT_NEAR(Db(Rms(right, 1)), dry, 0.01);
    EXPECT_NEAR(Db(Rms(right, 0)), dry - 20, 0.01);
    // Behind its cone, facing away: the outside volume.
    std::vector<float> cone = play([](int id) {
        Sound_Set3DPosition(id, 0, 0, 1);
        Sound_Set3DCone(id, 0, 0, 1, 90, 180, 0.5);
    });
    EXPECT_NEAR(Db(Rms(cone, 0)), dry - 50, 0.01);
    // Coming closer fast: a higher pitch (more zero crossings).
    auto crossings = [](const std::vector<float>& lr) {
        int n = 0;
        for (size_t i = 1; i < 4410; ++i) n += (lr[i * 2] >= 0) != (lr[i * 2 - 2] >= 0);
        return n;
    };
    std::vector<float> moving = play([](int id) {
        Sound_Set3DPosition(id, 0, 0, 1);
        Sound_Set3DVelocity(id, 0, 0, -100);
    });
    // Moving toward the listener at 100 a second raises the pitch, so the first 4410 frames hold
    // over 10 more sign changes than the still sound.
    EXPECT_GT(crossings(moving), crossings(here) + 10);
    // Normal sounds take no 3D settings.
    const int normal = Load(sine, 0);
    Sound_Set3DPosition(normal, 0, 0, 10);
    Sound_Play(normal, false);
    EXPECT_NEAR(Db(Rms(Render(0.2), 0)), dry, 0.01);
}

TEST_F(EngineTest, MultimediaSoundsShareOnePlayer) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("quarrow_sound_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::vector<float>& mono) {
        const auto bytes = WavOf(mono);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (dir / name).string();
    };
    const int a = Sound_LoadFromFile(write("a.wav", Sine(441, 1)), 3);
    const int b = Sound_LoadFromFile(write("b.wav", Sine(882, 1)), 3);
    // A missing file gives -1 at load time.
    EXPECT_EQ(Sound_LoadFromFile((dir / "none.wav").string(), 3), -1);
    ASSERT_GE(a, 0);
    Sound_Play(a, false);
    EXPECT_TRUE(Sound_IsPlaying(a));
    Sound_Play(b, false);
    // Kind 3 sounds share one player: starting b stops a.
    EXPECT_FALSE(Sound_IsPlaying(a));
    EXPECT_TRUE(Sound_IsPlaying(b));
    Sound_Stop(a); // not the player's file: nothing
    EXPECT_TRUE(Sound_IsPlaying(b));
    Sound_SetVolume(b, 0, 0); // multimedia takes no volume
    EXPECT_NEAR(Rms(Render(0.2), 0), 0.5 / std::sqrt(2.0), 1e-3);
    // A long name is refused with its message.
    std::vector<std::string> messages;
    Audio().showMessage = [&](const std::string& m) { messages.push_back(m); };
    // The 130-character name loads, but playing it only reports the message and leaves it stopped.
    const std::string longName = write((std::string(130, 'x') + ".wav").c_str(), Sine(441, 0.1));
    const int c = Sound_LoadFromFile(longName, 3);
    Sound_Play(c, false);
    EXPECT_EQ(messages, std::vector<std::string>{"Music file name too long for player."});
    EXPECT_FALSE(Sound_IsPlaying(c));
    fs::remove_all(dir);
}

TEST_F(EngineTest, ReplacingFromABadFileKeepsTheOldSound) {
    CSound sound;
    sound.kind = 0;
    sound.data = WavOf(Sine(441, 0.1));
    sound.fileName = "old.wav";
    const CSound before = sound;
    // Both a missing file and a directory fail, and the sound keeps every field it had before.
    EXPECT_FALSE(Sound_LoadFile(sound, "/nonexistent/new.wav", 1, false));
    EXPECT_FALSE(Sound_LoadFile(sound, "/", 1, false));
    EXPECT_EQ(sound, before);
    EXPECT_GE(Sound_EnsureLoaded(sound), 0);
    Sound_Discard(sound);
    // Discard frees the mixer sample and sets the handle back to -1.
    EXPECT_EQ(sound.sample, -1);
}

TEST_F(EngineTest, NoDriveAnswersLikeAnEmptyDrive) {
    std::vector<std::string> sent;
    Audio().commandLog = [&](std::string_view c) { sent.emplace_back(c); };
    EXPECT_FALSE(Cd_Present());
    EXPECT_EQ(Cd_Number(), 0);
    EXPECT_FALSE(Cd_Playing());
    EXPECT_FALSE(Cd_Paused());
    EXPECT_EQ(Cd_Length(), 0);
    EXPECT_EQ(Cd_TrackLength(1), 0);
    EXPECT_EQ(Cd_Position(), 0);
    sent.clear();
    // The log is cleared so that only what Play and Stop send is checked.
    Cd_Play(1, 5);
    Cd_Stop();
    // Without a disc the functions that need one send only the question.
    for (const std::string& c : sent)
        EXPECT_TRUE(c == "open cdaudio" || c == "status cdaudio media present") << c;
    // Mci_Number reads the digits with the colons dropped: "01:02:03" gives 10203. Text with no
    // digits gives 0.
    EXPECT_EQ(Mci_Number("01:02:03"), 10203);
    EXPECT_EQ(Mci_Number("none"), 0);
    EXPECT_EQ(Mci_Send("capability cdaudio can eject"), "");
}

TEST_F(EngineTest, MediaCommandsPlayFilesOnTheMixer) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("quarrow_mci_" + std::to_string(::getpid()) + ".wav");
    const auto bytes = WavOf(Sine(441, 1));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(Mci_Send("open \"" + file.string() + "\" alias tune"), "1");
    // Length and position are in milliseconds: the 1 s file reports 1000, and 0.25 s of rendering
    // reports 250.
    EXPECT_EQ(Mci_Send("status tune length"), "1000");
    EXPECT_EQ(Mci_Send("status tune mode"), "stopped");
    Mci_Send("play tune");
    EXPECT_EQ(Mci_Send("status tune mode"), "playing");
    EXPECT_GT(Rms(Render(0.25), 0), 0.3);
    EXPECT_EQ(Mci_Send("status tune position"), "250");
    Mci_Send("pause tune");
    EXPECT_EQ(Mci_Send("status tune mode"), "paused");
    // While paused the output is silent and the position holds, so a further 0.25 s after resume
    // gives 500.
    EXPECT_EQ(Rms(Render(0.1), 0), 0.0);
    Mci_Send("resume tune");
    Render(0.25);
    EXPECT_EQ(Mci_Send("status tune position"), "500");
    Mci_Send("close tune");
    // Once the alias is closed its status is empty, and an unknown command gets an empty answer
    // too.
    EXPECT_EQ(Mci_Send("status tune mode"), "");
    EXPECT_EQ(Mci_Send("frobnicate tune"), "");
    fs::remove(file);
}

} // namespace
} // namespace quarrow::test

namespace quarrow::test {
namespace {

// A window run without a sound device: one message, and every sound takes the media player.
TEST(NoDevice, OneMessageAndTheMediaPlayerForEverySound) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    CAudio audio;
    std::vector<std::string> messages;
    audio.showMessage = [&](const std::string& m) { messages.push_back(m); };
    std::string error;
    // Start succeeds even though the named driver does not exist; the variable is removed
    // afterwards so that later tests open normally.
    ASSERT_TRUE(Sound_Start(true, {}, error));
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(messages,
              std::vector<std::string>{"No sound device detected. Sounds might not play."});
    EXPECT_FALSE(audio.performance);
    CSound sound;
    sound.kind = 0;
    sound.fileType = ".wav";
    sound.data = WavOf(Sine(441, 0.1));
    Sound_EnsureLoaded(sound);
    // With no device, a kind 0 sound is turned into kind 3 and a new kind 2 sample is made kind 3.
    // Loading from memory gives -1, and the message still appears only once.
    EXPECT_EQ(sound.kind, 3);
    EXPECT_EQ(Sound_SampleKind(Sound_NewSample(2)), 3);
    EXPECT_EQ(Sound_LoadFromMemory(WavOf(Sine(441, 0.1)), 0), -1);
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
} // namespace quarrow::test
