/*
 * Emulates the media command strings a game sends: commands for sound files play through the
 * current mixer, and commands for a CD drive get empty replies. Mci_Send splits a command into
 * words and passes file commands to FileCommand, which keeps one RMediaDevice per alias. The Cd_*
 * functions build CD commands through Send, which also shows each command to the audio state's
 * log. Because cdaudio never answers, Present is false, and each Cd_* query returns 0 or false.
 */
#include "sound/Support_CD.h"

#include "platform/Audio_File.h"
#include "platform/Platform_File.h"
#include "sound/Sound_Main.h"
#include "sound/Sound_State.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quarrow {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Words, with "double quoted" names kept whole.
std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        if (s[i] == '"') {
            const size_t end = s.find('"', i + 1);
            // An unclosed quote takes the rest of the string as one word.
            out.emplace_back(s.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else {
            size_t j = i;
            while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
            out.emplace_back(s.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

RMediaDevice* Find(CAudio& a, const std::string& alias) {
    for (RMediaDevice& d : a.media)
        if (Lower(d.alias) == Lower(alias)) return &d;
    return nullptr;
}

int64_t Position(CAudio& a, RMediaDevice& d) {
    const int64_t frames = d.buffer ? d.buffer->Frames() : 0;
    // While playing, the position is where playback started plus the frames rendered since then.
    // Modulo the length handles a repeating voice, so 1.5 lengths after the start reads as half a
    // length.
    if (d.voice >= 0 && a.mixer->VoicePlaying(d.voice)) {
        const int64_t at = d.offset + a.mixer->FramesRendered() - d.startedAt;
        return frames ? at % frames : 0;
    }
    return std::min(d.offset, frames);
}

void StopDevice(CAudio& a, RMediaDevice& d) {
    if (d.voice >= 0) a.mixer->StopVoice(d.voice);
    d.voice = -1;
}

int64_t Millis(int64_t frames) {
    // Frames to milliseconds, rounded down.
    return frames * 1000 / platform::kAudioRate;
}

// The media commands of sound files, over the mixer.
std::string FileCommand(CAudio& a, const std::vector<std::string>& w) {
    const std::string verb = Lower(w[0]);
    if (verb == "open") {
        // In "open name alias x", the file name is w[1] and the alias defaults to it.
        std::string alias = w[1];
        for (size_t i = 2; i + 1 < w.size(); ++i)
            if (Lower(w[i]) == "alias") alias = w[i + 1];
        const std::string file = Sound_HostPath(w[1]);
        // An alias that is already open, or a name that reaches no file, gives an empty reply and
        // opens nothing.
        if (Find(a, alias) || !platform::FileExists(file)) return {};
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        auto buffer = platform::DecodeSoundFile(bytes, a.masterTempo);
        if (!buffer) return {};
        a.media.push_back({alias, file, std::move(buffer)});
        // "1" is the reply to a successful open.
        return "1";
    }
    if (verb == "close" && Lower(w[1]) == "all") {
        for (RMediaDevice& d : a.media) StopDevice(a, d);
        a.media.clear();
        return {};
    }
    RMediaDevice* d = Find(a, w[1]);
    if (!d) return {};
    auto arg = [&](const char* key) -> const std::string* {
        for (size_t i = 2; i + 1 < w.size(); ++i)
            if (Lower(w[i]) == key) return &w[i + 1];
        return nullptr;
    };
    auto has = [&](const char* key) {
        for (size_t i = 2; i < w.size(); ++i)
            if (Lower(w[i]) == key) return true;
        return false;
    };
    const int64_t frames = d->buffer->Frames();
    if (verb == "play" || verb == "resume") {
        // play resumes from the current position only after a pause; resume always does. A "from"
        // value in ms overrides both and is clamped to the length.
        int64_t from = d->paused || verb == "resume" ? Position(a, *d) : 0;
        if (const std::string* f = arg("from"))
            from = std::clamp<int64_t>(Mci_Number(*f) * platform::kAudioRate / 1000, 0, frames);
        StopDevice(a, *d);
        d->offset = from;
        d->startedAt = a.mixer->FramesRendered();
        d->paused = false;
        d->voice = a.mixer->Play(d->buffer, platform::AudioMixer::kMainBus, has("repeat"), from);
        return {};
    }
    if (verb == "stop" || verb == "pause") {
        // pause keeps the position for the next play; stop goes back to frame 0.
        d->offset = verb == "pause" ? Position(a, *d) : 0;
        d->paused = verb == "pause";
        StopDevice(a, *d);
        return {};
    }
    if (verb == "seek") {
        const std::string* to = arg("to");
        if (!to) return {};
        StopDevice(a, *d);
        d->paused = false;
        // seek stops the sound and stores "start", "end" or a time in ms as the next starting
        // frame.
        d->offset =
            Lower(*to) == "start" ? 0
            : Lower(*to) == "end"
                ? frames
                : std::clamp<int64_t>(Mci_Number(*to) * platform::kAudioRate / 1000, 0, frames);
        return {};
    }
    if (verb == "close") {
        StopDevice(a, *d);
        // The pointer's offset from the start of the vector gives the index to erase.
        a.media.erase(a.media.begin() + (d - a.media.data()));
        return {};
    }
    if (verb == "status" && w.size() >= 3) {
        const std::string what = Lower(w[2]);
        if (what == "mode") {
            if (d->voice >= 0 && a.mixer->VoicePlaying(d->voice)) return "playing";
            return d->paused ? "paused" : "stopped";
        }
        // Length and position are reported in whole milliseconds as decimal text.
        if (what == "length") return std::to_string(Millis(frames));
        if (what == "position") return std::to_string(Millis(Position(a, *d)));
    }
    return {};
}

std::string Send(std::string_view command) {
    if (CAudio* a = CurrentAudio(); a && a->commandLog) a->commandLog(command);
    return Mci_Send(command);
}

bool Present() {
    Send("open cdaudio");
    return Send("status cdaudio media present") == "true";
}

} // namespace

std::string Mci_Send(std::string_view command) {
    const std::vector<std::string> w = Words(command);
    // Commands need a verb and a device name; anything shorter gets an empty reply.
    if (w.size() < 2) return {};
    // No CD drive answers.
    if (Lower(w[1]) == "cdaudio") return {};
    CAudio* a = CurrentAudio();
    if (!a || !a->mixer) return {};
    // The reply buffer holds 255 characters.
    std::string reply = FileCommand(*a, w);
    // The reply is cut to 254 characters, leaving room for the terminator in a 255-character
    // buffer.
    if (reply.size() > 254) reply.resize(254);
    return reply;
}

int64_t Mci_Number(std::string_view reply) {
    int64_t n = 0;
    for (char c : reply)
        if (c >= '0' && c <= '9') n = std::min<int64_t>(n * 10 + (c - '0'), INT64_MAX / 10 - 9);
    return n;
}

bool Cd_Present() {
    return Present();
}

int64_t Cd_Number() {
    Send("open cdaudio");
    return Present() ? Mci_Number(Send("status cdaudio number of tracks")) : 0;
}

bool Cd_Playing() {
    Send("open cdaudio");
    return Present() && Send("status cdaudio mode") == "playing";
}

bool Cd_Paused() {
    Send("open cdaudio");
    if (!Present()) return false;
    // A stopped drive also counts as paused.
    return Send("status cdaudio mode") == "paused" || Send("status cdaudio mode") == "stopped";
}

int64_t Cd_Track() {
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    // In tmsf format, the first two characters of the position are the track number.
    return Present() ? Mci_Number(Send("status cdaudio position").substr(0, 2)) : 0;
}

int64_t Cd_Length() {
    Send("open cdaudio");
    Send("set cdaudio time format ms wait");
    const int64_t n = Present() ? Mci_Number(Send("status cdaudio length wait")) : 0;
    Send("set cdaudio time format tmsf wait");
    return n;
}

int64_t Cd_TrackLength(int64_t n) {
    Send("open cdaudio");
    if (n < 1 || n > Cd_Number()) return 0;
    Send("set cdaudio time format milliseconds wait");
    const int64_t r =
        Present() ? Mci_Number(Send("status cdaudio length track " + std::to_string(n))) : 0;
    Send("set cdaudio time format tmsf wait");
    return r;
}

int64_t Cd_Position() {
    Send("open cdaudio");
    Send("set cdaudio time format milliseconds wait");
    const int64_t r = Present() ? Mci_Number(Send("status cdaudio position")) : 0;
    Send("set cdaudio time format tmsf wait");
    return r;
}

int64_t Cd_TrackPosition() {
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!Present()) return 0;
    const std::string p = Send("status cdaudio position");
    auto part = [&](size_t at) { return p.size() > at ? Mci_Number(p.substr(at, 2)) : 0; };
    // Minutes are read from characters 3–4 and seconds from 6–7. For example, "02:03:15:00" gives
    // 3 × 60000 + 15 × 1000 = 195000 ms.
    return part(3) * 60000 + part(6) * 1000;
}

void Cd_Init() {
    Send("close cdaudio");
    Send("open cdaudio");
}

void Cd_Play(int64_t first, int64_t last) {
    if (!Present()) return;
    Send("set cdaudio time format tmsf wait");
    if (last < first) return;
    first = std::max<int64_t>(first, 1);
    // Playing "to last + 1" stops at the start of the track after `last`; when `last` is the final
    // track or beyond, playback runs to the end of the disc.
    if (last < Cd_Number())
        Send("play cdaudio from " + std::to_string(first) + " to " + std::to_string(last + 1));
    else
        Send("play cdaudio from " + std::to_string(first));
}

void Cd_Stop() {
    if (Present()) Send("stop cdaudio");
}

void Cd_Pause() {
    if (Present()) Send("pause cdaudio");
}

void Cd_Resume() {
    if (Present()) Send("play cdaudio");
}

void Cd_SetPosition(int64_t ms) {
    if (!Present()) return;
    Send("set cdaudio time format milliseconds wait");
    // While playing, the new place is reached with play; otherwise seek moves there without
    // starting.
    Send((Cd_Playing() ? "play cdaudio from " : "seek cdaudio to ") + std::to_string(ms));
    Send("set cdaudio time format tmsf");
}

void Cd_SetTrackPosition(int64_t ms) {
    if (!Present()) return;
    const int64_t track = Cd_Track();
    if (track < 1) return;
    // The place within the current track is written as "track:minutes:seconds"; for example,
    // 125000 ms on track 4 gives "4:2:5".
    const std::string position = std::to_string(track) + ":" + std::to_string(ms / 60000) + ":" +
                                 std::to_string(ms % 60000 / 1000);
    Send("set cdaudio time format tmsf wait");
    Send((Cd_Playing() ? "play cdaudio from " : "seek cdaudio to ") + position);
    Send("set cdaudio time format tmsf");
}

void Cd_OpenDoor() {
    Send("open cdaudio");
    Send("set cdaudio door open");
}

void Cd_CloseDoor() {
    Send("open cdaudio");
    Send("set cdaudio door closed");
}

} // namespace quarrow
