// The operations of a sound resource on the engine: preparing its sample (on first use, or at
// once when it is preloaded), loading it from a file, clearing it; and the sound steps of the
// preparation and of the game's end.
#pragma once

#include "data/Sound_Class.h"

#include <string>
#include <string_view>

namespace quarrow {

// The sample of the sound, prepared now when it has none; -1 when it cannot be.
int32_t Sound_EnsureLoaded(CSound& sound);
// Prepares the sound now when its preload flag is set.
void Sound_ApplyPreload(CSound& sound);
// Frees the prepared sample, keeping the record.
void Sound_Discard(CSound& sound);
// All fields to their defaults, its sample freed.
void Sound_Clear(CSound& sound);
// A new sound from the file at host path `path`: its bytes, extension and name, the kind and
// the preload flag; false (and `sound` untouched) when the file cannot be read.
bool Sound_LoadFile(CSound& sound, const std::string& path, int32_t kind, bool preload);

// A sound file named as scripts name it, on this machine (through the path mapper, for
// reading); empty when the name reaches no file.
std::string Sound_HostPath(std::string_view name);

// Preparation: the engine started (a device in a window; the steps move it on otherwise,
// into `wavFile` when named), the master volume at 1 and every preloaded sound prepared.
// False only when the WAV file cannot be written (error set).
bool Sound_Prepare(bool device, const std::string& wavFile, std::string& error);
// The game's end: every sample freed and the device closed.
void Sound_End();

} // namespace quarrow
