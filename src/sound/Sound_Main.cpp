/*
 * Manages a sound resource's sample in the current audio state: a lazy or preloaded decode,
 * loading from a host file, freeing, and the preload and shutdown passes over every game sound.
 * Sound_LoadFile only stores bytes; Sound_EnsureLoaded turns them into a sample on first need and
 * then applies effects, volume and pan.
 */
#include "sound/Sound_Main.h"

#include "data/Game_Path.h"
#include "data/Resource_List.h"
#include "platform/Support_File.h"
#include "sound/Sound_DirectX.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quarrow {

std::string Sound_HostPath(std::string_view name) {
    return GameHostPath(name, platform::EPathUse::Reading).value_or(std::string());
}

int32_t Sound_EnsureLoaded(CSound& sound) {
    // A sound that is already loaded, or any sound while no audio state or mixer exists, returns
    // its current sample unchanged.
    if (sound.sample >= 0 || !CurrentAudio() || !Audio().mixer) return sound.sample;
    if (sound.kind >= 0 && sound.kind <= 2 && sound.data) {
        sound.sample = Sound_LoadFromMemory(*sound.data, sound.kind);
        // A failed decode of kinds 0 to 2 switches the sound to kind 3, so the file path below
        // tries it from disk.
        if (sound.sample < 0) sound.kind = 3;
    }
    if (sound.kind == 3 && sound.sample < 0) {
        if (sound.data) {
            const std::string name = platform::TempDir_UniqueName(sound.fileType);
            std::ofstream out(name, std::ios::binary);
            // The bytes are dropped even when the temporary file cannot be written, so a failed
            // write leaves the sound with no data and no file.
            if (!name.empty() && out) {
                out.write(reinterpret_cast<const char*>(sound.data->data()),
                          std::streamsize(sound.data->size()));
                out.close();
                sound.temporaryFile = name;
            }
            sound.data.reset();
        }
        // Files are handed over by path; the sample is loaded as kind 3.
        if (!sound.temporaryFile.empty()) sound.sample = Sound_LoadFromFile(sound.temporaryFile, 3);
    }
    if (sound.sample >= 0) {
        // Effect flags below 1 leave the sample's chain untouched.
        if (sound.effects >= 1) Sound_SetEffects(sound.sample, sound.effects);
        Sound_SetVolume(sound.sample, sound.volume, 0);
        Sound_SetPan(sound.sample, sound.pan);
    }
    return sound.sample;
}

void Sound_ApplyPreload(CSound& sound) {
    if (sound.preload) Sound_EnsureLoaded(sound);
}

void Sound_Discard(CSound& sound) {
    if (sound.sample < 0) return;
    if (CurrentAudio()) Sound_FreeSample(sound.sample);
    sound.sample = -1;
}

void Sound_Clear(CSound& sound) {
    Sound_Discard(sound);
    sound = CSound{};
}

bool Sound_LoadFile(CSound& sound, const std::string& path, int32_t kind, bool preload) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    if (!in || std::filesystem::is_directory(path, ec)) return false;
    // The whole file is read before Sound_Clear, so a failed read leaves `sound` as it was.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    Sound_Clear(sound);
    const std::filesystem::path p(path);
    sound.kind = kind;
    sound.fileType = p.extension().string();
    sound.fileName = p.filename().string();
    sound.data = std::move(bytes);
    sound.preload = preload;
    return true;
}

bool Sound_Prepare(bool device, const std::string& wavFile, std::string& error) {
    if (!Sound_Start(device, wavFile, error)) return false;
    Sound_MasterVolume(1);
    CResourceList<CSound>& sounds = GameSounds();
    for (int i = 0; i < sounds.Count(); ++i)
        if (CSound* s = sounds.Get(i)) Sound_ApplyPreload(*s);
    return true;
}

void Sound_End() {
    CResourceList<CSound>& sounds = GameSounds();
    for (int i = 0; i < sounds.Count(); ++i)
        if (CSound* s = sounds.Get(i)) s->sample = -1;
    Sound_Shutdown();
}

} // namespace quarrow
