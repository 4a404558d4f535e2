// The speaker: one square-wave voice fed from a 38-entry queue of tones and
// silences, which a player stepped once per unit (1/32 clock tick) works
// through on its own. Tones and music strings queue entries; whether a call
// waits for its sound depends on the music mode, foreground or background.
#pragma once

#include <string_view>

#include "console/Console.h"
#include "platform/Platform.h"

namespace kavrek {

class Speaker : public SoundSource {
 public:
  Speaker(Console& console, SoundOutput& output);
  ~Speaker() override;

  // Queues one tone (frequency 37-32767 Hz, length in clock ticks > 0).
  void tone(int frequency, float ticks);
  // Interprets a music string, queuing its notes.
  void playMusic(std::string_view music);
  // Empties the queue and silences the speaker.
  void stopSound();
  // The console's beep: waits until the queue has run empty, then sounds.
  void beep();

  // SoundSource
  void stepUnit() override;
  int frequency() const override;
  bool busy() const override;
};

}  // namespace kavrek
