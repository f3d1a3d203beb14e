/*
 * Turns sound-file bytes into the mixer's stereo float buffers, and turns float samples into file
 * bytes. MIDI bytes, recognised by their header tag, go to the MIDI reader and synthesiser. Any
 * other bytes go through libsndfile, which reads from memory through the RMemoryFile callbacks;
 * the result is folded to stereo and resampled linearly to kAudioRate. Encoding uses the same
 * callbacks in write mode and grows a byte vector. WavWriter streams clamped 16-bit stereo to disk
 * and rewrites the 44-byte header after each write and at close, so its sizes match the frames
 * written so far.
 */
#include "platform/Audio_File.h"

#include "platform/Audio_Midi.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarrow::platform {

namespace {

// libsndfile's view of bytes in memory, for reading and for writing.
struct RMemoryFile {
    std::span<const uint8_t> in;
    // When set, the file lives in this vector: reads and writes both use it, and its size is the
    // file's size; otherwise `in` is read.
    std::vector<uint8_t>* out = nullptr;
    // May lie past the end after a seek; reads there return 0, and a write fills the gap with
    // zeros through resize.
    sf_count_t pos = 0;

    sf_count_t Size() const { return out ? sf_count_t(out->size()) : sf_count_t(in.size()); }
};

sf_count_t MemLength(void* user) {
    return static_cast<RMemoryFile*>(user)->Size();
}

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<RMemoryFile*>(user);
    // Any whence other than SEEK_CUR or SEEK_END counts from 0; seeking past the end is allowed,
    // and only a negative result fails with -1.
    sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->Size() : 0;
    const sf_count_t to = base + offset;
    if (to < 0) return -1;
    f->pos = to;
    return f->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<RMemoryFile*>(user);
    const sf_count_t size = f->Size();
    if (count <= 0 || f->pos >= size) return 0;
    // Clamped to the bytes left: at pos 90 of 100, a request for 32 copies 10 and returns 10.
    const sf_count_t n = std::min(count, size - f->pos);
    const uint8_t* src = f->out ? f->out->data() : f->in.data();
    std::memcpy(ptr, src + f->pos, size_t(n));
    f->pos += n;
    return n;
}

sf_count_t MemWrite(const void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<RMemoryFile*>(user);
    if (!f->out || count <= 0) return 0;
    if (f->pos + count > sf_count_t(f->out->size())) f->out->resize(size_t(f->pos + count));
    std::memcpy(f->out->data() + f->pos, ptr, size_t(count));
    f->pos += count;
    return count;
}

sf_count_t MemTell(void* user) {
    return static_cast<RMemoryFile*>(user)->pos;
}

SF_VIRTUAL_IO g_memoryIo = {MemLength, MemSeek, MemRead, MemWrite, MemTell};

// Stereo at the file's rate, from `channels` interleaved channels.
void ToStereo(const float* in, int64_t frames, int channels, std::vector<float>& out) {
    // Appends, so the decoder can call it once per chunk; mono goes to both sides, and channels
    // past the second are skipped by the stride.
    out.reserve(out.size() + size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        const float* f = in + i * channels;
        out.push_back(f[0]);
        out.push_back(channels > 1 ? f[1] : f[0]);
    }
}

// Linear interpolation to the mixer's rate.
std::vector<float> Resample(const std::vector<float>& in, int rate, int64_t maxFrames) {
    if (rate == kAudioRate) return in;
    const int64_t n = int64_t(in.size() / 2);
    const int64_t outFrames =
        std::min<int64_t>(maxFrames, int64_t(std::ceil(double(n) * kAudioRate / double(rate))));
    std::vector<float> out(size_t(outFrames) * 2);
    // Source frames per output frame; at half rate the step is 0.5, so output frame 3 reads
    // halfway between source frames 1 and 2.
    const double step = double(rate) / kAudioRate;
    for (int64_t i = 0; i < outFrames; ++i) {
        const double at = double(i) * step;
        const int64_t a = int64_t(at);
        const float t = float(at - double(a));
        for (int ch = 0; ch < 2; ++ch) {
            const float x = a < n ? in[size_t(a * 2 + ch)] : 0.0f;
            // Past the last source frame, the last sample is held instead of fading to zero.
            const float y = a + 1 < n ? in[size_t((a + 1) * 2 + ch)] : x;
            out[size_t(i * 2 + ch)] = x + (y - x) * t;
        }
    }
    return out;
}

std::shared_ptr<AudioBuffer> DecodeWithSndfile(std::span<const uint8_t> bytes, int64_t maxFrames) {
    RMemoryFile mem{bytes, nullptr, 0};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&g_memoryIo, SFM_READ, &info, &mem);
    if (!sf) return nullptr;
    std::shared_ptr<AudioBuffer> result;
    if (info.channels >= 1 && info.channels <= 256 && info.samplerate >= 1000 &&
        info.samplerate <= 384000) {
        // The cap in source frames, scaled by the rate ratio so the resampled output stays within
        // maxFrames.
        const int64_t limit = maxFrames * info.samplerate / kAudioRate;
        std::vector<float> chunk(size_t(4096) * size_t(info.channels));
        std::vector<float> stereo;
        int64_t total = 0;
        for (;;) {
            const sf_count_t want = std::min<sf_count_t>(4096, limit - total);
            if (want <= 0) break;
            const sf_count_t got = sf_readf_float(sf, chunk.data(), want);
            if (got <= 0) break;
            ToStereo(chunk.data(), got, info.channels, stereo);
            total += got;
        }
        // Frames already read are kept even if an error followed; an empty read counts as success
        // only when there was no error.
        if (total > 0 || sf_error(sf) == SF_ERR_NO_ERROR) {
            // Non-finite samples become silence so they cannot spread through the mix.
            for (float& x : stereo)
                if (!std::isfinite(x)) x = 0;
            result = std::make_shared<AudioBuffer>();
            result->samples = Resample(stereo, info.samplerate, maxFrames);
        }
    }
    sf_close(sf);
    return result;
}

} // namespace

bool IsMidiFile(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

std::shared_ptr<AudioBuffer> DecodeSoundFile(std::span<const uint8_t> bytes, double tempo,
                                             int64_t maxFrames) {
    // Both the MIDI path and the libsndfile path get a cap in 0..kMaxDecodedFrames.
    maxFrames = std::clamp<int64_t>(maxFrames, 0, kMaxDecodedFrames);
    if (IsMidiFile(bytes)) {
        RMidiSong song;
        if (!ReadMidiFile(bytes, song)) return nullptr;
        return RenderMidi(song, tempo, maxFrames);
    }
    return DecodeWithSndfile(bytes, maxFrames);
}

std::vector<uint8_t> EncodeSoundFile(ESoundFileFormat format, const float* samples, int64_t frames,
                                     int channels, int rate) {
    std::vector<uint8_t> bytes;
    RMemoryFile mem{{}, &bytes, 0};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
    case ESoundFileFormat::Wav16:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case ESoundFileFormat::WavFloat:
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        break;
    case ESoundFileFormat::Ogg:
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        break;
    case ESoundFileFormat::Flac:
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        break;
    case ESoundFileFormat::Mp3:
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        break;
    }
    // If libsndfile refuses this format, rate or channel count for writing, the result is empty.
    SNDFILE* sf = sf_open_virtual(&g_memoryIo, SFM_WRITE, &info, &mem);
    if (!sf) return {};
    const sf_count_t written = sf_writef_float(sf, samples, frames);
    sf_close(sf);
    // A short write discards the whole file instead of returning a truncated one.
    if (written != frames) return {};
    return bytes;
}

// ---- the WAV file of the mix ----

WavWriter::~WavWriter() {
    Close();
}

bool WavWriter::Open(const std::string& path, std::string& error) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    frames_ = 0;
    Header();
    return true;
}

void WavWriter::Header() {
    auto u32 = [](uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    };
    auto u16 = [](uint8_t* p, uint16_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    };
    // Four bytes a frame, capped so 36 + dataBytes fits in 32 bits; 44100 frames give 176400 data
    // bytes and a RIFF size of 176436.
    const uint32_t dataBytes = uint32_t(std::min<int64_t>(frames_ * 4, 0xFFFFFFF0));
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    u32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    u32(h + 16, 16);
    u16(h + 20, 1); // PCM
    u16(h + 22, 2);
    u32(h + 24, kAudioRate);
    u32(h + 28, kAudioRate * 4);
    u16(h + 32, 4);
    u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    u32(h + 40, dataBytes);
    // The header is rewritten at offset 0, then the position returns to the end so the next Write
    // appends.
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fseek(file_, 0, SEEK_END);
}

void WavWriter::Write(const float* lr, int64_t frames) {
    if (!file_ || frames <= 0) return;
    std::vector<uint8_t> out(size_t(frames) * 4);
    for (int64_t i = 0; i < frames * 2; ++i) {
        // Scaled by 32767, so 1.0 becomes 32767 and -1.0 becomes -32767; each sample is stored low
        // byte first.
        const float x = std::clamp(lr[i], -1.0f, 1.0f);
        const auto v = int16_t(std::lrint(x * 32767.0f));
        out[size_t(i) * 2] = uint8_t(uint16_t(v));
        out[size_t(i) * 2 + 1] = uint8_t(uint16_t(v) >> 8);
    }
    std::fwrite(out.data(), 1, out.size(), file_);
    frames_ += frames;
    Header();
}

void WavWriter::Close() {
    if (!file_) return;
    // The final header is written before closing; without an open file Close does nothing, so the
    // destructor can always call it.
    Header();
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace quarrow::platform
