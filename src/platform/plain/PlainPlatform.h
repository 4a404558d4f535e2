// SPDX-License-Identifier: GPL-2.0-or-later
// The plain-text front end: the game as lines of UTF-8 text on standard
// output (see PlainWriter), its keys from a terminal or from a script.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Platform.h"
#include "platform/SpeakerStepper.h"
#include "platform/plain/PlainWriter.h"
#include "platform/plain/ScriptKeys.h"

namespace kavrek::plain {

// Scripted play: the keys come from a pipe or a file, and the game runs on
// a clock of its own (starting at noon) that moves only while the game
// waits, so pauses cost no real time and every run of a script is the same.
//  - A key is handed over when the game waits and could not go on without
//    one: at any wait for a key, and at a timed wait once the game has
//    looked at the keyboard since the last key (so a key ends the pause it
//    meets at once, and each pass of a polling loop gets one key).
//  - Once the script has ended, time goes on as if the player had stopped
//    typing: pauses and the refuelling countdown run out. The game ends, as
//    if the terminal had gone away, at the next wait for a key, or ten
//    minutes of the game's time after the script ended. A script refused
//    from some point on (see ScriptKeys) ends the game at the next wait.
//  - The speaker is stepped in the same time and is not heard.
class ScriptedPlatform final : public Platform, public SoundOutput {
 public:
  static constexpr Nanos kNoon = 12 * 3600 * kSecond;
  static constexpr Nanos kAfterEnd = 600 * kSecond;

  ScriptedPlatform(int inFd, int outFd, WriterOptions options, Nanos start = kNoon);

  Nanos now() override { return now_; }
  void present(const Screen& screen) override;
  void tell(const Activity& activity) override { activity_ = activity; }
  void happened(Event event) override {
    if (event == Event::kKeyTaken) writer_.keyTaken();
  }
  [[nodiscard]] bool wait(Nanos deadline, std::vector<KeyEvent>& out) override;
  void wake() override { woken_ = true; }
  void shutdown() override;
  void notice(std::string_view text) override;

  void attach(SoundSource* source) override { sound_.attach(source); }
  void started(Nanos now) override;
  void close() override {}

  // Why the script was refused from some point on (a control byte no key
  // types, broken UTF-8), with its line and column; empty if it was not.
  // The game ended there, as at the script's end.
  const std::string& scriptError() const { return decoder_.error(); }

 private:
  bool nextKey(std::string& key);
  void advanceTo(Nanos t);
  bool emit(const std::string& text);
  void finish();

  int in_;
  int out_;
  std::mutex mutex_;  // the writer and the output (notices come from any thread)
  PlainWriter writer_;
  ScriptKeys decoder_;
  std::deque<std::string> keys_;
  Nanos now_;
  Activity activity_;
  bool polled_ = true;
  bool woken_ = false;
  bool ended_ = false;
  Nanos endedAt_ = 0;
  bool gone_ = false;
  bool finished_ = false;
  SpeakerStepper sound_;
};

// Live play from the terminal on standard input, read key by key in raw
// mode (the terminal given back as it was on every way out), in real time;
// standard output may be anything. nullptr with a reason when standard input
// is no terminal or cannot be set up.
std::unique_ptr<Platform> openPlainTerminal(WriterOptions options, std::string& error);

}  // namespace kavrek::plain
