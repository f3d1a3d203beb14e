// The sound state in one object: the mixer and how it is fed (the audio device, or the steps of
// the game when there is none), the table of prepared samples, the media player, the master
// settings and the WAV file of the mix. Its user makes one (the runner for each game run,
// --run-script, a test for itself); while it lives it is the current one, which the functions
// of this folder work on, and destroying it is the reset: the device closes, every sample is
// freed and the WAV file is finished.
#pragma once

#include "platform/Audio_File.h"
#include "platform/Audio_Midi.h"
#include "platform/Audio_Mixer.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct RVector3 {
    double x = 0, y = 0, z = 0;
};

// A 3D sound's place, motion, distances and cone.
struct RSound3D {
    RVector3 position, velocity;
    double minDistance = 1, maxDistance = 1e9;
    RVector3 coneOrientation{0, 0, 1};
    int32_t insideAngle = 360, outsideAngle = 360;
    double outsideVolume = 0; // hundredths of a decibel
};

struct RSoundSample {
    bool inUse = false;
    int32_t kind = 0;
    int bus = -1; // kinds 0 to 2
    std::shared_ptr<const platform::AudioBuffer> buffer;
    // A MIDI sound keeps its song so that a new master tempo can play it again.
    std::shared_ptr<const platform::RMidiSong> song;
    double renderedTempo = 1;
    std::string fileName; // kind 3
    int32_t effects = 0;  // the flags of the bus's chain
    RSound3D space;
    std::vector<int> voices;
};

// A file opened by a media command.
struct RMediaDevice {
    std::string alias, file;
    std::shared_ptr<const platform::AudioBuffer> buffer;
    int voice = -1;
    bool paused = false;
    int64_t startedAt = 0; // the mixer's frame count when it started
    int64_t offset = 0;    // the frame it started from
};

class CAudio {
  public:
    // Becomes the current one until it is destroyed; the one current before comes back then.
    CAudio();
    ~CAudio();
    CAudio(const CAudio&) = delete;
    CAudio& operator=(const CAudio&) = delete;

    // Made at start; null before (and after shutdown).
    std::unique_ptr<platform::AudioMixer> mixer;
    // False when no device answered in a window: every sample then takes the media player.
    bool performance = false;
    std::vector<RSoundSample> samples;
    double masterTempo = 1;
    std::string searchDirectory;
    // The one media player and the background music.
    int mediaSample = -1, mediaVoice = -1;
    std::string mediaFile;
    int musicVoice = -1;
    std::vector<RMediaDevice> media;

    // Without a device the steps of the game move the mix on, into the WAV file when one is
    // open. A step of the game lasts 1/speed s; the fraction of a frame carries to the next.
    platform::WavWriter wav;
    int64_t stepNumerator = 0; // frames times the speed, not yet rendered
    std::vector<float> stepBuffer;

    // Sees every command the CD functions send (tests).
    std::function<void(std::string_view)> commandLog;
    // Messages shown in a box ("No sound device detected...").
    std::function<void(const std::string&)> showMessage;

  private:
    CAudio* previous_;
};

// The current sound state. There must be one: the runner makes it before any code runs.
CAudio& Audio();
// Null while none exists.
CAudio* CurrentAudio();

} // namespace quarrow
