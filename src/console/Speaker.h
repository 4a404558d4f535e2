// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker: one square-wave voice fed from a 38-entry queue of tones and
// silences, which a player stepped once per unit (1/32 clock tick) works
// through on its own. Tones and music strings queue entries; whether a call
// waits for its sound depends on the music mode, foreground or background.
//
// The player is stepped by the sound output (an audio callback, a timer
// thread, or the simulated platform inside its wait). The queue and the
// player's counts are shared with it under a mutex; the game's side never
// holds that mutex while it waits, and it waits through the console, woken by
// the player whenever it takes an entry or the sounding entry reaches its
// last unit.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "console/Console.h"
#include "platform/Platform.h"

namespace kavrek {

class Speaker : public SoundSource {
 public:
  static constexpr int kQueueSize = 38;
  // The console's beep: 800 Hz for 146 units (about 0.25 s).
  static constexpr int kBeepFrequency = 800;
  static constexpr int kBeepUnits = 146;

  Speaker(Console& console, SoundOutput& output);
  ~Speaker() override;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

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
  bool awaited() const override;
  bool endsNext() const override;

  // Lengths in player units, as the tone call and the music strings work
  // them out.
  static int toneUnits(float ticks);
  static int noteFrequency(char note, int octave);  // note 'A'-'G'
  struct NoteParts {
    int toneUnits;
    int silenceUnits;  // 0: no silence entry
  };
  static NoteParts noteUnits(int tempo, int length);

  // The music state a string leaves for the next one.
  bool foreground() const { return foreground_; }
  int tempo() const { return tempo_; }
  int octave() const { return octave_; }

 private:
  struct Entry {
    int frequency = 0;  // 0 = silence
    int units = 0;
  };

  // Queues one entry, waiting while the queue is full; starts the player.
  void queueEntry(Entry entry);
  // Waits until at most one queued tone is waiting and the entry sounding
  // (if any) has at most one unit left.
  void waitNearlyDrained();
  // Waits (through the console) until ready() holds. It is evaluated with
  // the mutex held and may act on the queue in the call that returns true.
  // Each time it does not hold yet, the player is told that the call has
  // looked (see awaited()); when the call is done, Done below says so.
  template <class Ready>
  void waitFor(Ready ready);
  void playNote(char note, int length);
  // Marks the end of a call of the game's: nothing of it is still to queue.
  // (Also when the wait ends the program.)
  struct Done {
    Speaker& sp;
    ~Done() {
      std::lock_guard lock(sp.mutex_);
      sp.waiting_ = false;
      sp.awaited_.store(false, std::memory_order_release);
    }
  };

  Console& console_;
  SoundOutput& output_;
  Platform& platform_;

  // Shared with the player, under mutex_.
  mutable std::mutex mutex_;
  std::array<Entry, kQueueSize> ring_{};
  int head_ = 0;         // oldest waiting entry
  int count_ = 0;        // entries waiting
  int queuedTones_ = 0;  // tones among them
  int unitsLeft_ = 0;    // of the entry sounding, 0 = none
  int sounding_ = 0;     // frequency of the entry sounding
  bool running_ = false;
  bool waiting_ = false;  // a call of the game's waits for the player
  std::atomic<int> frequency_{0};
  std::atomic<bool> busy_{false};
  std::atomic<bool> awaited_{false};

  // Music state, game thread only; it lives for the whole run.
  bool foreground_ = true;
  int tempo_ = 120;
  int octave_ = 4;
  int noteLength_ = 4;
};

}  // namespace kavrek
