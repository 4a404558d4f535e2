// SPDX-License-Identifier: GPL-2.0-or-later
// Where the speaker is heard: the computer's audio device through SDL2, or,
// with no device or --mute, a silent timer that keeps the exact timing. Either
// can also record what the speaker plays to a WAV file.
//
// The device is opened on a thread of the output's own, started when the
// speaker attaches, so the first frame never waits for it. That thread also
// steps the player, each unit when it is due on the game's clock, and
// renders its samples for the device to play a few buffers later; a game
// call woken by the player has a moment to queue its next tone before the
// next step. While nothing sounds the device is closed: nothing in the
// program wakes for sound then.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace kavrek {

struct SoundOptions {
  bool mute = false;    // never open a device
  std::string wavPath;  // record to this file when not empty
  // Told (from the output's thread) each message for the player about the
  // sound, such as why it is off; the last one stands.
  std::function<void(const std::string&)> notice;
  // How long the device stays open after the last sound.
  Nanos idleHold = kSecond / 2;
  // The samples the device asks for at a time (0: the program's choice,
  // kDeviceBuffer); the device may settle on another size.
  int deviceBuffer = 0;
  // At the end, how long a reader of the recording that has stopped taking
  // it is given before the recording is ended incomplete.
  Nanos closeGrace = 2 * kSecond;
};

// 256 samples at 48 kHz, 5.3 ms a callback. What keeps a busy machine from
// making the device run dry is not this buffer but the samples the output
// keeps ready ahead of it and the sound server's own queue; a small buffer
// lets a tone start within a few milliseconds of its call.
constexpr int kDeviceBuffer = 256;

// What the output does.
struct SoundFacts {
  bool device = false;      // an audio device plays the sound (else the silent timer)
  int rate = 0;             // the sample rate of the sound made (device and recording)
  int bufferSamples = 0;    // the device's buffer (0 without a device)
  bool deviceOpen = false;  // the device is open now (it is closed while all is quiet)
  // Device buffers that found fewer samples ready than they asked for while
  // a sound played (each one a dropout the player hears).
  std::int64_t dropouts = 0;
};

// Never fails for want of a device: without one it falls back to the silent
// timer and tells `options.notice` why sound is off, and whether a recording
// goes on (told again should the recording stop short). `error` is set (and
// nullptr returned) only when the WAV file cannot be created, before any
// device is tried.
std::unique_ptr<SoundOutput> openSoundOutput(const SoundOptions& options, std::string& error);

// What `out` (from openSoundOutput) does now, once it has tried the device.
SoundFacts soundFacts(SoundOutput& out);

}  // namespace kavrek
