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

class AudioOutput : public SoundOutput {
 public:
  // True when an audio device plays the sound (else the silent timer).
  virtual bool hasDevice() const = 0;
  // The sample rate of the sound made (device and recording).
  virtual int rate() const = 0;
  // The device's buffer in samples (0 without a device).
  virtual int bufferSamples() const = 0;
  // After close(): why the recording could not be written in full (empty
  // when it was, or when nothing was recorded).
  virtual std::string recordingError() const = 0;
};

// Never fails for want of a device: without one it falls back to the silent
// timer and sets `notice` to one line saying why sound is off (empty when
// sound is on). `error` is set (and nullptr returned) only when the WAV file
// cannot be created.
std::unique_ptr<AudioOutput> openSoundOutput(const SoundOptions& options, std::string& notice,
                                             std::string& error);

}  // namespace kavrek
