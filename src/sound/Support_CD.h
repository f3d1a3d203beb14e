// CD audio and media commands. No drive is present: the CD functions get no answer from the
// "cdaudio" device and reply as without a disc. Media commands open sound files by name and
// play them on the mixer; commands we do not know get the empty reply of a failed command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// Sends one command string; answers the reply (empty on failure).
std::string Mci_Send(std::string_view command);
// The decimal digits of a reply as a number (0 when it has none).
int64_t Mci_Number(std::string_view reply);

bool Cd_Present();
int64_t Cd_Number();
bool Cd_Playing();
bool Cd_Paused();
int64_t Cd_Track();
int64_t Cd_Length();
int64_t Cd_TrackLength(int64_t n);
int64_t Cd_Position();
int64_t Cd_TrackPosition();
void Cd_Init();
void Cd_Play(int64_t first, int64_t last);
void Cd_Stop();
void Cd_Pause();
void Cd_Resume();
void Cd_SetPosition(int64_t ms);
void Cd_SetTrackPosition(int64_t ms);
void Cd_OpenDoor();
void Cd_CloseDoor();

} // namespace quarrow
