// The sound engine over the mixer: samples (each normal, music or 3D sample has a bus of its
// own for its volume, pan, effects and place), playing, stopping, the laws of volume and pan
// in hundredths of a decibel, effects, 3D, the master volume and tempo, the media player that
// multimedia sounds take, and the step that moves the mix on without a device. Every
// operation on an id that is out of range or not in use does nothing.
#pragma once

#include "sound/Sound_Effects.h"
#include "sound/Sound_State.h"

#include <cstdint>
#include <span>
#include <string>

namespace quarrow {

// With `device` the audio device is opened; when it cannot be, the message is shown once and
// every sample plays through the media player. Without it the mix follows the game's steps,
// into `wavFile` when one is named. False when the WAV file cannot be written (error set).
bool Sound_Start(bool device, const std::string& wavFile, std::string& error);
void Sound_Shutdown();

int Sound_NewSample(int32_t kind);
int Sound_LoadFromMemory(std::span<const uint8_t> data, int32_t kind);
int Sound_LoadFromFile(const std::string& name, int32_t kind);
void Sound_FreeSample(int id);
// The sample's kind (kinds change to 3 when the engine cannot take them), -1 for none.
int32_t Sound_SampleKind(int id);

void Sound_Play(int id, bool loop);
void Sound_Stop(int id);
bool Sound_IsPlaying(int id);
void Sound_StopAll();

void Sound_SetVolume(int id, double value, int64_t milliseconds);
void Sound_SetPan(int id, double value);
void Sound_SetEffects(int id, int32_t flags);
void Sound_SendEffect(int id, const REffectMessage& message);
void Sound_Set3DPosition(int id, double x, double y, double z);
void Sound_Set3DVelocity(int id, double x, double y, double z);
void Sound_Set3DDistance(int id, double minimum, double maximum);
void Sound_Set3DCone(int id, double x, double y, double z, int32_t inside, int32_t outside,
                     double outsideVolume);

void Sound_MasterVolume(double value);
void Sound_MasterTempo(double factor);
void Sound_SearchDirectory(const std::string& folder);

// The end of a step of the game at `speed` steps a second: without a device, 1/speed s of
// the mix is rendered (and written); with one, the step's commands go out together.
void Sound_Step(int32_t speed);

// The laws, in hundredths of a decibel.
int32_t Sound_VolumeLaw(double value);       // nearest(9600 v) - 9600
int32_t Sound_PanLaw(double value);          // nearest(10000 p)
int32_t Sound_MasterVolumeLaw(double value); // nearest(11000 v - 10000) in -10000 .. 1000

} // namespace quarrow
