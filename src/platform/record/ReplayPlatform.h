// SPDX-License-Identifier: GPL-2.0-or-later
// Playing a recording again: the game runs on a clock of its own, set to the
// recorded start, and each recorded batch of keys is handed to the wait that
// took it (numbered as Trace.h counts them), at its tick, so the game takes
// every key where and when it took it when played. What the game shows is
// checked against the recording's checks as it goes; at the first
// difference the replay stops and problem() says where the game went
// another way. (A recording of layout 1, which has only the ticks, hands
// each batch to the first wait that would sleep at or after its tick.) The
// speaker is stepped on the same clock, unit by unit on the grid the live
// game's output stepped it on.
//  - Paced: the clock keeps step with real time, on the front end that
//    shows the game (the terminal, the window); the speaker is heard on
//    `heard`, which plays (and records) exactly the steps this clock took,
//    handed over as they are taken (it steps each when it is due, as in
//    live play, and waits for one not there yet). Keys pressed
//    meanwhile are ignored, except Esc, which ends the replay (and the
//    game).
//  - Unpaced: as fast as it can (plain text, tests), silent.
// Where the recording does not fit the game (the game waits for a key when
// there is none left, or ends with keys left over), the replay ends there
// and problem() says why.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/Forwarding.h"
#include "platform/SpeakerStepper.h"
#include "platform/record/RecordingFile.h"
#include "platform/record/Trace.h"

namespace kavrek::record {

// Reads a recording from a file (a regular file, bounded in size) and checks
// that this program (`version`) can replay it. False with a reason if not.
bool loadRecording(const std::string& path, const std::string& version, Recording& out, std::string& error);

// A front end that shows nothing and has no keys: what an unpaced replay
// plays on when only its transcript is wanted.
std::unique_ptr<Platform> noDisplay();

class ReplayPlatform final : public Forwarding, public SoundOutput {
 public:
  // How long the game may go on after the recording's last keys and its
  // end before the replay says it does not fit.
  static constexpr Nanos kGrace = 10 * kSecond;
  // How many ticks what the game does may lie from the recorded tick. A key
  // that came within a tick starts the speaker's units where it came; the
  // replay hands it over at the tick's start, so what follows a tone can
  // come a tick apart.
  static constexpr std::int64_t kSlack = 1;

  ReplayPlatform(std::unique_ptr<Platform> inner, Recording recording, bool paced,
                 SoundOutput* heard = nullptr);

  Nanos now() override { return now_; }
  void present(const Screen& screen) override;
  void tell(const Activity& activity) override;
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void wake() override { woken_ = true; }
  void shutdown() override;

  void attach(SoundSource* source) override;
  void started(Nanos now) override;
  void close() override;
  std::string recordingError() const override { return heard_ ? heard_->recordingError() : std::string{}; }

  // Something above that writes as the clock goes (a transcript): `due`
  // tells when it next has something to write, `reached` is called once the
  // clock has come to it, within a wait as the game's clock moves.
  void watchClock(std::function<Nanos()> due, std::function<void(Nanos)> reached) {
    due_ = std::move(due);
    reached_ = std::move(reached);
  }

  // After the game: why the replay ended before the game did (or the game
  // before the replay); empty when they ended together or Esc stopped it.
  const std::string& problem() const { return problem_; }
  bool stoppedByKey() const { return stopped_; }

 private:
  // The source the output plays: the steps this clock took, one at a
  // time in their order (the game's thread hands them over, the output's
  // takes them, neither waits for the other).
  class Heard final : public SoundSource {
   public:
    static constexpr std::size_t kSize = 1 << 14;  // 28 s of steps
    // Game's thread. False when the output has fallen that far behind.
    bool hand(const SpeakerStepper::Step& s);
    // Either thread: every step handed over has been taken.
    bool drained() const {
      return taken_.load(std::memory_order_acquire) == handed_.load(std::memory_order_acquire);
    }
    // The output's thread.
    void stepUnit() override;
    int frequency() const override { return frequency_.load(std::memory_order_relaxed); }
    bool busy() const override { return busy_.load(std::memory_order_relaxed); }
    bool ready() const override { return !drained(); }

   private:
    std::unique_ptr<SpeakerStepper::Step[]> steps_{new SpeakerStepper::Step[kSize]};
    std::atomic<std::size_t> handed_{0};
    std::atomic<std::size_t> taken_{0};
    std::atomic<int> frequency_{0};
    std::atomic<bool> busy_{false};
  };

  Nanos at(std::int64_t tick) const { return tickStart(recording_.startTick + tick); }
  Nanos lastCall() const;
  void begin();
  bool advanceTo(Nanos t, bool untilWoken = true);
  bool sleepUntil(Nanos t);
  bool watch(std::vector<KeyEvent>& got, Nanos realDeadline);
  bool end(std::string why);
  bool byTick(Nanos deadline, std::vector<KeyEvent>& out);
  bool byWait(std::uint64_t number, Nanos deadline, std::vector<KeyEvent>& out);
  // A wait that took nothing has ended: on to the tick the recording says
  // it ended at, if it came back late when played.
  bool endedLate(std::uint64_t number);
  // Stops the replay: the game did not do what the recording says.
  bool differ(const std::string& how);
  // What the game shows now checked against the recording's next check.
  void expectCheck(std::uint64_t wait);
  static bool alike(const Check& got, const Check& want);
  std::int64_t tickNow() const { return tickAt(now_) - recording_.startTick; }

  Recording recording_;
  bool paced_;
  SoundOutput* heard_;
  Heard follower_;
  std::size_t next_ = 0;
  Nanos now_;
  Nanos realStart_ = 0;
  Nanos clockStart_ = 0;
  bool begun_ = false;
  std::atomic<bool> woken_{false};
  bool over_ = false;
  bool stopped_ = false;
  bool shut_ = false;
  std::string problem_;
  SpeakerStepper sound_;
  bool handOff_ = true;  // the steps still reach `heard`
  WaitCount waits_;
  ShownDigest shown_;
  std::size_t nextCheck_ = 0;
  std::uint32_t screen_ = 0;
  Awaiting awaiting_ = Awaiting::kNothing;  // as the game last told it
  bool screenChecked_ = false;
  std::function<Nanos()> due_;
  std::function<void(Nanos)> reached_;
};

}  // namespace kavrek::record
