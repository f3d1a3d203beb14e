// Sound files: decoding what libsndfile reads (WAV, OGG, FLAC, MP3 and the rest) or a standard
// MIDI file into the mixer's format, encoding sounds into files (what tests and seeds make),
// and the 16-bit WAV file the mix is written to.
#pragma once

#include "platform/Audio_Mixer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quarrow::platform {

// True for the bytes of a standard MIDI file.
bool IsMidiFile(std::span<const uint8_t> bytes);

// The file's sound at the mixer's rate in stereo (mono doubled, channels past the second
// dropped); a MIDI file is played through the synthesiser, its tempo multiplied by `tempo`.
// Null when the bytes are no sound file we can read. At most `maxFrames` are kept.
std::shared_ptr<AudioBuffer> DecodeSoundFile(std::span<const uint8_t> bytes, double tempo = 1,
                                             int64_t maxFrames = kMaxDecodedFrames);

enum class ESoundFileFormat { Wav16, WavFloat, Ogg, Flac, Mp3 };

// `channels` channels of `frames` frames, interleaved, at `rate`, as a file; empty when the
// format cannot be written here.
std::vector<uint8_t> EncodeSoundFile(ESoundFileFormat format, const float* samples, int64_t frames,
                                     int channels, int rate);

// A 44100 Hz, 16-bit stereo WAV file written as the mix goes; the sizes in its header are set
// at Close (and kept right after every Write, so a run that stops early leaves a good file).
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, std::string& error);
    // Stereo interleaved; values outside -1..1 are clamped.
    void Write(const float* lr, int64_t frames);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

  private:
    void Header();
    std::FILE* file_ = nullptr;
    int64_t frames_ = 0;
};

} // namespace quarrow::platform
