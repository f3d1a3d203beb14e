/*
 * Implements the script functions for sounds, effects, 3D sound, CD audio and media commands,
 * sound resources and sound actions, and hands them out as three name-to-function tables. Most
 * sound functions take a resource index in a[0], look it up in GameSounds(), get the engine sample
 * id through Sound_EnsureLoaded and pass that id to the Sound_ engine calls. A missing sound
 * either reports a runtime error or does nothing, depending on the function. The resource
 * functions load a new CSound from a host file before touching the resource list, so a file that
 * cannot be read leaves the list and the old sound unchanged.
 */
#include "sound/Function_Sound.h"

#include "data/Resource_List.h"
#include "data/Sound_Class.h"
#include "platform/Platform_File.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Main.h"
#include "sound/Support_CD.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <memory>

namespace quarrow {

namespace {

// A non-string argument gives an empty path, and SoundFromFile treats an empty path as a failed
// load.
std::string HostFileName(const RValue& v) {
    return v.IsString() ? Sound_HostPath(v.Str()) : std::string();
}

// The prepared sample of sound a[0], or -1 after the message when there is no such sound.
int SampleOf(const RValue* a) {
    CSound* s = GameSounds().Get(ArgInt(a, 0));
    if (!s) {
        ReportRuntimeError("Sound does not exist.", false);
        return -1;
    }
    return Sound_EnsureLoaded(*s);
}

// The sound is looked up twice. SampleOf reports a missing sound and gives the id, and the second
// Get stops `body` from running when the sound is missing. Each generated function leaves `r`
// untouched.
#define QUARROW_SOUND(name, body)                                                                  \
    void F_##name(CInstance*, CInstance*, int, RValue& r, RValue* a) {                             \
        (void)r;                                                                                   \
        const int id = SampleOf(a);                                                                \
        if (GameSounds().Get(ArgInt(a, 0))) body;                                                  \
    }

// sound_volume changes at once (0 ms), while sound_fade rounds a[2] to whole milliseconds. For a
// volume of 0.5, Sound_VolumeLaw gives 4800 - 9600 = -4800 hundredths of a decibel.
QUARROW_SOUND(sound_play, Sound_Play(id, false))
QUARROW_SOUND(sound_loop, Sound_Play(id, true))
QUARROW_SOUND(sound_stop, Sound_Stop(id))
QUARROW_SOUND(sound_volume, Sound_SetVolume(id, ArgReal(a, 1), 0))
QUARROW_SOUND(sound_fade, Sound_SetVolume(id, ArgReal(a, 1), RoundToInt64(ArgReal(a, 2))))
QUARROW_SOUND(sound_pan, Sound_SetPan(id, ArgReal(a, 1)))
QUARROW_SOUND(sound_effect_set, Sound_SetEffects(id, ArgInt(a, 1)))
QUARROW_SOUND(sound_3d_set_sound_position,
              Sound_Set3DPosition(id, ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3)))
QUARROW_SOUND(sound_3d_set_sound_velocity,
              Sound_Set3DVelocity(id, ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3)))
QUARROW_SOUND(sound_3d_set_sound_distance, Sound_Set3DDistance(id, ArgReal(a, 1), ArgReal(a, 2)))
QUARROW_SOUND(sound_3d_set_sound_cone,
              Sound_Set3DCone(id, ArgReal(a, 1), ArgReal(a, 2), ArgReal(a, 3), ArgInt(a, 4),
                              ArgInt(a, 5), ArgReal(a, 6)))

float F(const RValue* a, int i) {
    // Reads argument i as a float, the field type of most effect parameter structs below.
    return float(ArgReal(a, i));
}

// Sends parameters the effect's ranges allow; others are refused without a word.
template <class P> void SendChecked(int id, const P& p) {
    // Even valid parameters reach the sample only when sound_effect_set has already enabled that
    // effect's bit, because Sound_SendEffect checks s->effects.
    if (EffectParamsValid(p)) Sound_SendEffect(id, EffectMessage(p));
}

// Chorus and flanger share one parameter layout, and `effect` picks which validation and message
// apply. Arguments 5 and 7 are read as integers and the rest as floats.
void Modulation(int32_t effect, int id, const RValue* a) {
    const RModulationParams p{F(a, 1),      F(a, 2), F(a, 3),     F(a, 4),
                              ArgInt(a, 5), F(a, 6), ArgInt(a, 7)};
    if (EffectParamsValid(effect, p)) Sound_SendEffect(id, EffectMessage(effect, p));
}

QUARROW_SOUND(sound_effect_chorus, Modulation(kFxChorus, id, a))
QUARROW_SOUND(sound_effect_flanger, Modulation(kFxFlanger, id, a))
QUARROW_SOUND(sound_effect_echo,
              SendChecked(id, REchoParams{F(a, 1), F(a, 2), F(a, 3), F(a, 4), ArgInt(a, 5)}))
QUARROW_SOUND(sound_effect_gargle, SendChecked(id, RGargleParams{ArgInt(a, 1), ArgInt(a, 2)}))
QUARROW_SOUND(sound_effect_reverb,
              SendChecked(id, RReverbParams{F(a, 1), F(a, 2), F(a, 3), F(a, 4)}))
QUARROW_SOUND(sound_effect_compressor,
              SendChecked(id,
                          RCompressorParams{F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6)}))
QUARROW_SOUND(sound_effect_equalizer, SendChecked(id, REqualizerParams{F(a, 1), F(a, 2), F(a, 3)}))
#undef QUARROW_SOUND

void F_sound_isplaying(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // No error is reported here, and a missing sound answers 0. An existing sound goes through
    // Sound_EnsureLoaded before the check.
    CSound* s = GameSounds().Get(ArgInt(a, 0));
    r.SetReal(s && Sound_IsPlaying(Sound_EnsureLoaded(*s)) ? 1 : 0);
}
void F_sound_stop_all(CInstance*, CInstance*, int, RValue&, RValue*) {
    Sound_StopAll();
}
void F_sound_background_tempo(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Sound_MasterTempo(ArgReal(a, 0));
}
void F_sound_global_volume(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Sound_MasterVolume(ArgReal(a, 0));
}
void F_sound_set_search_directory(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // A non-string argument sets the search directory to the empty string.
    Sound_SearchDirectory(a[0].IsString() ? std::string(a[0].Str()) : std::string());
}

// ---- CD audio and media commands ----

#define QUARROW_CD_NUMBER(name, expr)                                                              \
    void F_##name(CInstance*, CInstance*, int, RValue& r, RValue* a) {                             \
        (void)a;                                                                                   \
        r.SetReal(double(expr));                                                                   \
    }
// Both macros ignore the instances. QUARROW_CD_NUMBER turns its expression into a real result, and
// QUARROW_CD_DO leaves `r` unchanged. `a` is cast to void because most expressions never read it.
#define QUARROW_CD_DO(name, expr)                                                                  \
    void F_##name(CInstance*, CInstance*, int, RValue&, RValue* a) {                               \
        (void)a;                                                                                   \
        expr;                                                                                      \
    }
// The action_cd_* functions below call the same Cd_ routines as their cd_* twins.
QUARROW_CD_NUMBER(cd_present, Cd_Present() ? 1 : 0)
QUARROW_CD_NUMBER(cd_number, Cd_Number())
QUARROW_CD_NUMBER(cd_playing, Cd_Playing() ? 1 : 0)
QUARROW_CD_NUMBER(cd_paused, Cd_Paused() ? 1 : 0)
QUARROW_CD_NUMBER(cd_track, Cd_Track())
QUARROW_CD_NUMBER(cd_length, Cd_Length())
QUARROW_CD_NUMBER(cd_track_length, Cd_TrackLength(ArgInt(a, 0)))
QUARROW_CD_NUMBER(cd_position, Cd_Position())
QUARROW_CD_NUMBER(cd_track_position, Cd_TrackPosition())
QUARROW_CD_DO(cd_init, Cd_Init())
QUARROW_CD_DO(cd_play, Cd_Play(ArgInt(a, 0), ArgInt(a, 1)))
QUARROW_CD_DO(cd_stop, Cd_Stop())
QUARROW_CD_DO(cd_pause, Cd_Pause())
QUARROW_CD_DO(cd_resume, Cd_Resume())
QUARROW_CD_DO(cd_set_position, Cd_SetPosition(ArgInt(a, 0)))
QUARROW_CD_DO(cd_set_track_position, Cd_SetTrackPosition(ArgInt(a, 0)))
QUARROW_CD_DO(cd_open_door, Cd_OpenDoor())
QUARROW_CD_DO(cd_close_door, Cd_CloseDoor())
QUARROW_CD_NUMBER(action_cd_present, Cd_Present() ? 1 : 0)
QUARROW_CD_NUMBER(action_cd_playing, Cd_Playing() ? 1 : 0)
QUARROW_CD_DO(action_cd_play, Cd_Play(ArgInt(a, 0), ArgInt(a, 1)))
QUARROW_CD_DO(action_cd_stop, Cd_Stop())
QUARROW_CD_DO(action_cd_pause, Cd_Pause())
QUARROW_CD_DO(action_cd_resume, Cd_Resume())
#undef QUARROW_CD_NUMBER
#undef QUARROW_CD_DO

void F_MCI_command(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // A non-string argument sends an empty command, and the string Mci_Send answers becomes the
    // result.
    r.SetString(Mci_Send(a[0].IsString() ? a[0].Str() : std::string_view()));
}

// ---- sound resources ----

// The sound of the file, or null when it cannot be read.
std::unique_ptr<CSound> SoundFromFile(const std::string& path, int32_t kind, bool preload) {
    // The CSound is created before the path check, so an empty path answers null without ever
    // calling the loader.
    auto sound = std::make_unique<CSound>();
    if (path.empty() || !Sound_LoadFile(*sound, path, kind, preload)) return nullptr;
    return sound;
}

// Answers the new index from AddNew, or -1 when the file cannot be read. Nothing is added on
// failure.
void F_sound_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::unique_ptr<CSound> sound = SoundFromFile(HostFileName(a[0]), ArgInt(a, 1), ArgFlag(a, 2));
    if (!sound) {
        r.SetReal(-1);
        return;
    }
    // The reference is taken before the move, because `sound` is empty once it has been moved into
    // the list. Preload is applied only after the sound has an index.
    CSound& added = *sound;
    r.SetReal(GameSounds().AddNew(std::move(sound)));
    Sound_ApplyPreload(added);
}

// The old sound stays whole when the new file cannot be read.
bool Replace(CSound& old, const std::string& path, int32_t kind, bool preload) {
    // Sound_Clear runs only after the new file has loaded, and the new sound is then move-assigned
    // over the old one in place, so the old sound keeps its index.
    std::unique_ptr<CSound> sound = SoundFromFile(path, kind, preload);
    if (!sound) return false;
    Sound_Clear(old);
    old = std::move(*sound);
    Sound_ApplyPreload(old);
    return true;
}

// Answers 1 or 0 for the load. For a missing sound, the error is reported and `r` is left
// unchanged.
void F_sound_replace(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    CSound* s = GameSounds().Get(ArgInt(a, 0));
    if (!s) {
        ReportRuntimeError("Trying to replace non-existing sound.", false);
        return;
    }
    r.SetReal(Replace(*s, HostFileName(a[1]), ArgInt(a, 2), ArgFlag(a, 3)) ? 1 : 0);
}

// The sound's contents are cleared before its list entry is deleted, and the index comes from the
// argument, not from the CSound.
void F_sound_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CSound* s = GameSounds().Get(index);
    if (!s) {
        ReportRuntimeError("Trying to delete non-existing sound.", false);
        return;
    }
    Sound_Clear(*s);
    GameSounds().Delete(index);
}

void F_sound_discard(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Both functions ignore a missing sound silently. Restore only ensures the sample is loaded
    // again.
    if (CSound* s = GameSounds().Get(ArgInt(a, 0))) Sound_Discard(*s);
}

void F_sound_restore(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CSound* s = GameSounds().Get(ArgInt(a, 0))) Sound_EnsureLoaded(*s);
}

// ---- actions ----

void F_action_sound(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CSound* s = GameSounds().Get(ArgInt(a, 0));
    if (!s) {
        ReportRuntimeError("Trying to play non-existing sound.", false);
        return;
    }
    // a[1] as a flag selects looping.
    Sound_Play(Sound_EnsureLoaded(*s), ArgFlag(a, 1));
}

void F_action_end_sound(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CSound* s = GameSounds().Get(ArgInt(a, 0));
    if (!s) {
        ReportRuntimeError("Trying to stop non-existing sound.", false);
        return;
    }
    Sound_Stop(Sound_EnsureLoaded(*s));
}

void F_action_if_sound(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    CSound* s = GameSounds().Get(ArgInt(a, 0));
    r.SetReal(s && Sound_IsPlaying(Sound_EnsureLoaded(*s)) ? 1 : 0);
}

void F_action_replace_sound(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CSound* s = GameSounds().Get(ArgInt(a, 0));
    if (!s) {
        ReportRuntimeError("Trying to replace non-existing resource.", false);
        return;
    }
    const std::string path = HostFileName(a[1]);
    // Unlike sound_replace, this function checks that the file exists and reports when it does
    // not. It also keeps the sound's own kind and preload setting, and the outcome of Replace is
    // dropped.
    if (path.empty() || !platform::FileExists(path)) {
        ReportRuntimeError("File does not exist.", false);
        return;
    }
    Replace(*s, path, s->kind, s->preload);
}

// Entries are kept in byte order of their names, so the uppercase MCI_command comes first.
constexpr RFunctionImpl kSound[] = {
    {"MCI_command", F_MCI_command},
    {"cd_close_door", F_cd_close_door},
    {"cd_init", F_cd_init},
    {"cd_length", F_cd_length},
    {"cd_number", F_cd_number},
    {"cd_open_door", F_cd_open_door},
    {"cd_pause", F_cd_pause},
    {"cd_paused", F_cd_paused},
    {"cd_play", F_cd_play},
    {"cd_playing", F_cd_playing},
    {"cd_position", F_cd_position},
    {"cd_present", F_cd_present},
    {"cd_resume", F_cd_resume},
    {"cd_set_position", F_cd_set_position},
    {"cd_set_track_position", F_cd_set_track_position},
    {"cd_stop", F_cd_stop},
    {"cd_track", F_cd_track},
    {"cd_track_length", F_cd_track_length},
    {"cd_track_position", F_cd_track_position},
    {"sound_3d_set_sound_cone", F_sound_3d_set_sound_cone},
    {"sound_3d_set_sound_distance", F_sound_3d_set_sound_distance},
    {"sound_3d_set_sound_position", F_sound_3d_set_sound_position},
    {"sound_3d_set_sound_velocity", F_sound_3d_set_sound_velocity},
    {"sound_background_tempo", F_sound_background_tempo},
    {"sound_effect_chorus", F_sound_effect_chorus},
    {"sound_effect_compressor", F_sound_effect_compressor},
    {"sound_effect_echo", F_sound_effect_echo},
    {"sound_effect_equalizer", F_sound_effect_equalizer},
    {"sound_effect_flanger", F_sound_effect_flanger},
    {"sound_effect_gargle", F_sound_effect_gargle},
    {"sound_effect_reverb", F_sound_effect_reverb},
    {"sound_effect_set", F_sound_effect_set},
    {"sound_fade", F_sound_fade},
    {"sound_global_volume", F_sound_global_volume},
    {"sound_isplaying", F_sound_isplaying},
    {"sound_loop", F_sound_loop},
    {"sound_pan", F_sound_pan},
    {"sound_play", F_sound_play},
    {"sound_set_search_directory", F_sound_set_search_directory},
    {"sound_stop", F_sound_stop},
    {"sound_stop_all", F_sound_stop_all},
    {"sound_volume", F_sound_volume},
};

constexpr RFunctionImpl kResource[] = {
    {"sound_add", F_sound_add},         {"sound_delete", F_sound_delete},
    {"sound_discard", F_sound_discard}, {"sound_replace", F_sound_replace},
    {"sound_restore", F_sound_restore},
};

constexpr RFunctionImpl kAction[] = {
    {"action_cd_pause", F_action_cd_pause},           {"action_cd_play", F_action_cd_play},
    {"action_cd_playing", F_action_cd_playing},       {"action_cd_present", F_action_cd_present},
    {"action_cd_resume", F_action_cd_resume},         {"action_cd_stop", F_action_cd_stop},
    {"action_end_sound", F_action_end_sound},         {"action_if_sound", F_action_if_sound},
    {"action_replace_sound", F_action_replace_sound}, {"action_sound", F_action_sound},
};

} // namespace

// Each span views a namespace-scope constexpr array, so it stays valid for the whole program.
std::span<const RFunctionImpl> SoundFunctions() {
    return kSound;
}

std::span<const RFunctionImpl> SoundResourceFunctions() {
    return kResource;
}

std::span<const RFunctionImpl> SoundActionFunctions() {
    return kAction;
}

} // namespace quarrow
