// Where the speaker is heard: the computer's audio device through SDL2, or,
// with no device or --mute, a silent timer that keeps the exact timing. Either
// can also record what the speaker plays to a WAV file.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace kavrek {

struct SoundOptions {
  bool mute = false;    // never open a device
  std::string wavPath;  // record to this file when not empty
};

// What was opened.
struct SoundFacts {
  bool device = false;    // an audio device plays the sound (else the silent timer)
  int rate = 0;           // the sample rate of the sound made (device and recording)
  int bufferSamples = 0;  // the device's buffer (0 without a device)
};

// Never fails for want of a device: without one it falls back to the silent
// timer and sets `notice` to one line saying why sound is off (empty when
// sound is on). `error` is set (and nullptr returned) only when the WAV file
// cannot be created.
std::unique_ptr<SoundOutput> openSoundOutput(const SoundOptions& options, std::string& notice,
                                             std::string& error, SoundFacts* facts = nullptr);

}  // namespace kavrek
