// Writes the seed corpus of fuzz_sound: a short sine in every format we encode, and MIDI files.
#include "platform/Audio_File.h"
#include "platform/Audio_Midi.h"

#include <cmath>
#include <fstream>
#include <string>

using namespace quarrow;

// Binary and truncate mode, so a rerun replaces an earlier seed of the same name rather than
// appending to it.
static void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    // At the 22050 Hz rate passed below, 2205 mono samples last 0.1 s; amplitude 0.5 keeps every
    // sample within -1 ... 1.
    std::vector<float> sine(2205);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = float(0.5 * std::sin(0.0628 * double(i)));
    // The loop indexes this array with n, so its order must match the order of the formats listed
    // below.
    const char* names[] = {"wav16", "wavfloat", "ogg", "flac", "mp3"};
    int n = 0;
    for (auto f : {platform::ESoundFileFormat::Wav16, platform::ESoundFileFormat::WavFloat,
                   platform::ESoundFileFormat::Ogg, platform::ESoundFileFormat::Flac,
                   platform::ESoundFileFormat::Mp3})
        Save(dir + "/seed_" + names[n++],
             platform::EncodeSoundFile(f, sine.data(), int64_t(sine.size()), 1, 22050));
    Save(dir + "/seed_midi",
         platform::WriteMidiFile({{0, 120, 60, 100, 0}, {60, 120, 64, 90, 40}}, 400000));
    return 0;
}
