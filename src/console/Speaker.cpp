// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/Speaker.h"

#include <algorithm>
#include <cmath>

namespace kavrek {

namespace {

// The notes of the highest octave, 6, in Hz.
constexpr std::array<int, 7> kBaseFrequency = {7040, 7902, 4186, 4699, 5274, 5588, 6272};  // A-G

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads music strings left to right, skipping blanks.
class MusicReader {
 public:
  explicit MusicReader(std::string_view s) : s_(s) {}
  bool done() {
    skipBlanks();
    return pos_ >= s_.size();
  }
  // Needs a character left after the blanks, so callers check done() or peek() first; there is no
  // bounds check here.
  char next() {
    skipBlanks();
    return upper(s_[pos_++]);
  }
  char peek() {
    skipBlanks();
    return pos_ < s_.size() ? upper(s_[pos_]) : '\0';
  }
  // A number if one follows (digits, blanks between them skipped), else -1.
  int number() {
    // Returning -1 keeps "no number" apart from 0: "T" alone leaves the tempo as it is, while "T0"
    // is clamped to 32.
    if (!isDigit(peek())) return -1;
    int value = 0;
    while (isDigit(peek())) {
      // peek() has already moved pos_ past blanks onto the digit, so "1 2" reads as 12. The cap
      // keeps value * 10 far from int overflow however many digits follow.
      value = std::min(value * 10 + (s_[pos_] - '0'), 100000);
      ++pos_;
    }
    return value;
  }

 private:
  void skipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

Speaker::Speaker(Console& console, SoundOutput& output)
    : console_(console), output_(output), platform_(console.platform()) {
  // Attached last, when every member the output may call into is already initialised.
  output_.attach(this);
}

Speaker::~Speaker() {
  // Detached in the body, which runs before the mutex and the ring are destroyed.
  output_.attach(nullptr);
}

// --- lengths and pitches ----------------------------------------------------

int Speaker::toneUnits(float ticks) {
  // Clock ticks times 22, rounded, times 1.5, rounded down.
  const double scaled = std::min(static_cast<double>(ticks) * 22.0, 1e6);
  const auto rounded = static_cast<long>(std::floor(scaled + 0.5));
  // Multiplying before dividing keeps the half: 1 tick gives 22, then 33 units. A very short tone
  // can give 0, which tone() raises to 1.
  return static_cast<int>(rounded * 3 / 2);
}

int Speaker::noteFrequency(char note, int octave) {
  const int base = kBaseFrequency[static_cast<std::size_t>(upper(note) - 'A')];
  const int shift = 6 - std::clamp(octave, 0, 6);
  // Octave 6 needs no scaling, and the rounding term below would shift by -1.
  if (shift == 0) return base;
  // E in octave 4: shift 2, (5274 + 2) >> 2 = 1319, where the exact value is 1318.5.
  return (base + (1 << (shift - 1))) >> shift;  // halves round up
}

Speaker::NoteParts Speaker::noteUnits(int tempo, int length) {
  // The full length in steps of 1/400 s, split 7/8 sounding and 1/8 silent.
  const int full = 96000 / (tempo * length);
  // Tempo 120, length 4: full 200, split 175 and 25, giving 262 and 37 units. At tempo 255, length
  // 64, full is 5 and the silent part rounds down to 0. Both arguments must be above zero.
  const int tonePart = std::max(full * 7 / 8, 1);
  const int silencePart = full / 8;
  return {tonePart * 3 / 2, silencePart * 3 / 2};
}

// --- the player ---------------------------------------------------------------

void Speaker::stepUnit() {
  bool signal = false;
  {
    std::lock_guard lock(mutex_);
    if (unitsLeft_ > 0) {
      --unitsLeft_;
      // One unit left: a foreground wait may now be over.
      if (unitsLeft_ == 1) signal = true;
    }
    // Not an else: the step that uses up an entry takes the next one at once, so no gap falls
    // between them.
    if (unitsLeft_ == 0) {
      if (count_ > 0) {
        const Entry e = ring_[static_cast<std::size_t>(head_)];
        head_ = (head_ + 1) % kQueueSize;
        --count_;
        // Counts waiting tones only, so a tone leaves the count when it begins to sound.
        if (e.frequency != 0) --queuedTones_;
        sounding_ = e.frequency;
        unitsLeft_ = e.units;
        signal = true;
      } else if (running_) {
        running_ = false;
        sounding_ = 0;
        signal = true;
      }
    }
    // Published as atomics so that frequency() and busy() need no lock.
    frequency_.store(sounding_, std::memory_order_relaxed);
    busy_.store(running_, std::memory_order_relaxed);
    if (signal && waiting_) awaited_.store(true, std::memory_order_release);
  }
  // Called after the mutex is released, so a woken wait can take it straight away.
  if (signal) platform_.wake();
}

int Speaker::frequency() const {
  return frequency_.load(std::memory_order_relaxed);
}
bool Speaker::busy() const {
  return busy_.load(std::memory_order_relaxed);
}
bool Speaker::awaited() const {
  return awaited_.load(std::memory_order_acquire);
}
bool Speaker::endsNext() const {
  std::lock_guard lock(mutex_);
  return running_ && count_ == 0 && unitsLeft_ <= 1;
}

// --- the game's side ------------------------------------------------------------

template <class Ready>
void Speaker::waitFor(Ready ready) {
  for (;;) {
    int units = 0;
    {
      std::lock_guard lock(mutex_);
      if (ready()) {
        waiting_ = false;
        return;
      }
      waiting_ = true;
      units = unitsLeft_;
      // Cleared under the same lock as the test of ready(), so only a player step after this look
      // can set it again.
      awaited_.store(false, std::memory_order_release);
    }
    // The player wakes us when it takes an entry or the sounding one reaches
    // its last unit; the deadline (just after that is due) only guards
    // against a wake-up that came before the wait began.
    const Console::Awaits nothing(console_, Awaiting::kNothing);
    console_.pumpUntil(platform_.now() + unitStart(units + 1));
  }
}

void Speaker::waitNearlyDrained() {
  waitFor([this] { return queuedTones_ <= 1 && unitsLeft_ <= 1; });
}

void Speaker::queueEntry(Entry entry) {
  bool start = false;
  waitFor([&] {
    if (count_ >= kQueueSize) return false;
    // The slot behind the newest entry, wrapping round: head 37 with 3 waiting gives slot 2.
    ring_[static_cast<std::size_t>((head_ + count_) % kQueueSize)] = entry;
    ++count_;
    if (entry.frequency != 0) ++queuedTones_;
    if (!running_) {
      // unitsLeft_ is still 0 here, so the player's next step takes this entry.
      running_ = true;
      busy_.store(true, std::memory_order_relaxed);
      start = true;
    }
    return true;
  });
  if (start) output_.started(platform_.now());
}

void Speaker::tone(int frequency, float ticks) {
  // Written as a negation so that NaN is turned away too.
  if (!(ticks > 0.0f)) return;
  const Done done{*this};
  if (foreground_) waitNearlyDrained();
  // The lower limit also keeps a tone from being queued as frequency 0, which means silence.
  queueEntry({std::clamp(frequency, 37, 32767), std::max(toneUnits(ticks), 1)});
}

void Speaker::playNote(char note, int length) {
  const NoteParts parts = noteUnits(tempo_, length);
  queueEntry({noteFrequency(note, octave_), std::max(parts.toneUnits, 1)});
  if (parts.silenceUnits > 0) queueEntry({0, parts.silenceUnits});
}

void Speaker::playMusic(std::string_view music) {
  const Done done{*this};
  MusicReader in(music);
  while (!in.done()) {
    const char c = in.next();
    switch (c) {
      case 'M': {
        const char m = in.peek();
        // The letter is consumed only if it belongs to M; in "MA" the A is still played as a note.
        if (m == 'F' || m == 'B' || m == 'N' || m == 'L' || m == 'S') in.next();
        if (m == 'F') foreground_ = true;
        if (m == 'B') foreground_ = false;
        // MN, ML, MS (articulation): the game keeps the normal one.
        break;
      }
      case 'T': {
        const int n = in.number();
        if (n >= 0) tempo_ = std::clamp(n, 32, 255);
        break;
      }
      case 'O': {
        const int n = in.number();
        if (n >= 0) octave_ = std::clamp(n, 0, 6);
        break;
      }
      case 'L': {
        const int n = in.number();
        if (n >= 0) noteLength_ = std::clamp(n, 1, 64);
        break;
      }
      case '<': octave_ = std::max(octave_ - 1, 0); break;
      case '>': octave_ = std::min(octave_ + 1, 6); break;
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        const int n = in.number();
        playNote(c, n >= 0 ? std::clamp(n, 1, 64) : noteLength_);
        break;
      }
      default: break;  // anything else is skipped
    }
  }
  // Notes are queued without waiting unless the ring is full; the foreground wait comes once, at
  // the end, under the mode the string finished in. The last note may still be queued when this
  // returns.
  if (foreground_) waitNearlyDrained();
}

void Speaker::stopSound() {
  {
    std::lock_guard lock(mutex_);
    // The old entries stay in ring_ but are out of reach with count_ at 0.
    head_ = 0;
    count_ = 0;
    queuedTones_ = 0;
    unitsLeft_ = 0;
    sounding_ = 0;
    running_ = false;
    frequency_.store(0, std::memory_order_relaxed);
    busy_.store(false, std::memory_order_relaxed);
  }
  // Lets a call sleeping in waitFor() test its condition again, now that the queue is empty.
  platform_.wake();
}

void Speaker::beep() {
  const Done done{*this};
  // Stricter than waitNearlyDrained(): the last entry must have ended, whatever the music mode.
  // The beep itself is not waited for.
  waitFor([this] { return !running_; });
  queueEntry({kBeepFrequency, kBeepUnits});
}

}  // namespace kavrek
