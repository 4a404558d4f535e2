// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated platform: virtual time that moves only while the game waits,
// key events scripted at given times, the screen as last shown, and a log of
// every tone the speaker sounded. Every test runs the game on it, so a
// hundred-second countdown runs in milliseconds and gives the same result
// every time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/SpeakerStepper.h"

namespace kavrek {

constexpr Nanos kMillis = 1'000'000;

// The simulated platform's own failures: they mean the test's script is
// wrong, not that the game ended. A wait keeps its promise and never throws:
// it reports the display gone (so the game ends the way it always ends), the
// failure is recorded for the test to ask about, and, unless the test said it
// expects that failure, handed to the reporter (the test programs make it a
// test failure).
enum class SimFailure : std::uint8_t {
  kNone,
  kStalled,    // the game waited for a key with nothing scheduled and no idle handler providing one
  kTimeLimit,  // virtual time passed the test's limit
};

class SimPlatform : public Platform, public SoundOutput {
 public:
  // Starts at the given time of day (default noon).
  explicit SimPlatform(Nanos start = 12 * 3600 * kSecond);

  // --- Platform -------------------------------------------------------------
  Nanos now() override { return now_; }
  void present(const Screen& screen) override;
  void tell(const Activity& activity) override;
  void happened(Event event) override;
  bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void wake() override { woken_ = true; }
  void shutdown() override { shutDown_ = true; }
  void notice(std::string_view text) override { notices_.emplace_back(text); }

  // --- SoundOutput ----------------------------------------------------------
  void attach(SoundSource* source) override {
    source_ = source;
    sound_.attach(source);
  }
  void started(Nanos now) override;
  void close() override { closed_ = true; }

  // --- scripting ------------------------------------------------------------
  // A key-down at an absolute virtual time. An empty code is a key that
  // produces no character (Shift alone).
  void keyAt(Nanos at, std::string code);
  // A key-down `after` past the later of now and the last scheduled key.
  void press(std::string code, Nanos after = 20 * kMillis);
  // Each byte of `text` as one key press, `spacing` apart.
  void type(std::string_view text, Nanos spacing = 20 * kMillis);
  // Shift pressed alone.
  void pressShift(Nanos after = 20 * kMillis) { press(std::string(), after); }
  bool keysPending() const { return !events_.empty(); }
  // The display goes away at this virtual time (a window closed, a
  // terminal hung up): from then on every wait reports it.
  void goneAt(Nanos at) { goneAt_ = at; }
  // Called whenever the game is about to wait and no key is scheduled; it
  // may schedule keys. Without one, a wait with no end is SimFailure::kStalled.
  void setIdleHandler(std::function<void(SimPlatform&)> handler) { idle_ = std::move(handler); }
  // Virtual time after which a wait is SimFailure::kTimeLimit (default: 3
  // hours after the start).
  void setTimeLimit(Nanos limit) { limit_ = limit; }
  // The test means the game to run into this failure: it is recorded, not
  // reported.
  void expectFailure(SimFailure f) { expected_ = f; }
  // The first failure so far (kNone while the script holds), and what the
  // screen showed then.
  SimFailure failure() const { return failure_; }
  const std::string& failureReport() const { return failureReport_; }
  // Where failures nobody expected go (one for the whole test program).
  using Reporter = void (*)(const std::string& report);
  static void setReporter(Reporter r);

  // --- observation ----------------------------------------------------------
  const Screen& shown() const { return shown_; }
  std::string shownRow(int row) const { return shown_.rowText(row); }
  // The whole shown screen as UTF-8 text, rows trimmed, for failure messages.
  std::string dump() const;
  long frames() const { return frames_; }
  bool shutDown() const { return shutDown_; }
  bool soundClosed() const { return closed_; }
  // What the game said it was doing, each time it changed or the game had
  // taken another key (a poll that tells the same again is not repeated),
  // with the virtual time and the keys taken by then. Kept only after
  // keepToldLog(), so that a long run's memory stays flat.
  void keepToldLog() { keepLog_ = true; }
  struct Told {
    Nanos at;
    Activity activity;
    long keysTaken;
  };
  const std::vector<Told>& toldLog() const { return told_; }
  // The last thing told (kNothing before anything was).
  const Activity& activity() const { return activity_; }
  // How often the game was told about in all, and how many frames came
  // without being told about first.
  long tells() const { return tells_; }
  long untoldFrames() const { return untoldFrames_; }
  // What happened: how many keys the game has taken, and whether it said
  // the race's help is on.
  long keysTaken() const { return keysTaken_; }
  bool assistOn() const { return assistOn_; }

  // Every notice given, in order.
  const std::vector<std::string>& notices() const { return notices_; }

  struct ToneChange {
    Nanos at;
    int frequency;  // 0 = silence
  };
  // Every change of the speaker's frequency, with its virtual time.
  const std::vector<ToneChange>& toneLog() const { return tones_; }
  // Number of player units stepped so far.
  long unitsStepped() const { return units_; }

 private:
  void advanceTo(Nanos t);
  void fail(SimFailure f, std::string_view what);

  struct Scheduled {
    Nanos at;
    std::string code;
  };
  Nanos now_;
  Nanos limit_;
  Nanos goneAt_ = kForever;
  std::deque<Scheduled> events_;  // sorted by time
  std::function<void(SimPlatform&)> idle_;
  Screen shown_{};
  long frames_ = 0;
  Activity activity_;
  std::vector<Told> told_;
  long tells_ = 0;
  long untoldFrames_ = 0;
  bool toldSinceFrame_ = false;
  long keysTaken_ = 0;
  long keysTold_ = 0;  // keysTaken_ when last told
  bool assistOn_ = false;
  bool keepLog_ = false;
  bool woken_ = false;
  bool shutDown_ = false;
  bool closed_ = false;
  SoundSource* source_ = nullptr;
  SpeakerStepper sound_;
  long units_ = 0;
  int lastFrequency_ = 0;
  std::vector<ToneChange> tones_;
  std::vector<std::string> notices_;
  SimFailure failure_ = SimFailure::kNone;
  SimFailure expected_ = SimFailure::kNone;
  std::string failureReport_;
};

}  // namespace kavrek
