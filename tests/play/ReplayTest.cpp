// SPDX-License-Identifier: GPL-2.0-or-later
// A game played live in a real terminal, with its keys recorded: lost once
// (the game-over tune is picked from the clock), then won, the race with a
// player's real timing. Its recording played again, as fast as it goes in
// plain text and at its own pace in the terminal, tells the same game: each
// transcript is the live one, byte for byte. Played with sound (through a
// private sound server's null sink, read back as a sound card would) and
// recorded to a WAV file, live and again: the replay's recording has the
// live one's tones, tone for tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "PulseServer.h"
#include "SinkMonitor.h"
#include "ToneList.h"
#include "Walkthrough.h"
#include "platform/Platform.h"

namespace kavrek::testing {
namespace {

void loseOnce(PlaySession& s) {
  ASSERT_TRUE(s.waitFor({"-- Menü --", "-- Start --", "Beenden"})) << s.screen();
  ASSERT_TRUE(s.attach()) << "no game process";
  s.tmux().send({"Enter"});
  ASSERT_TRUE(s.waitFor({"Was nun?"})) << s.screen();
  expectPrompt(s, "? ");
  s.type("1");
  s.tmux().send({"Enter"});
  ASSERT_TRUE(s.waitFor({"Du bleibst stehen und gibst auf."})) << s.screen();
  ASSERT_TRUE(s.press("Space"));
  ASSERT_TRUE(s.waitFor({"Game Over!"})) << s.screen();
  // A key goes on once the tune (one of three, picked from the clock) has
  // played; those pressed while it plays wait for the title menu, which
  // takes no notice of them.
  const auto end = std::chrono::steady_clock::now() + kScreenTimeout;
  while (!s.waitFor({"-- Menü --"}, 500ms)) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << s.screen();
    s.tmux().send({"Space"});
  }
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecordedGame, ReplaysToTheLiveTranscriptInPlainTextAndInTheTerminal) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  PlaySession live("--mute --record live.rec --transcript live.txt");
  ASSERT_NO_FATAL_FAILURE(loseOnce(live));
  ASSERT_NO_FATAL_FAILURE(playStory(live));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(live));
  ASSERT_NO_FATAL_FAILURE(fillTank(live));
  ASSERT_NO_FATAL_FAILURE(finishEnding(live));
  ASSERT_EQ(live.tmux().exitStatus(kScreenTimeout), 0) << readFile(live.tmux().path("stderr"));
  const std::string recording = live.tmux().path("live.rec");
  const std::string transcript = readFile(live.tmux().path("live.txt"));
  ASSERT_NE(transcript.find("Game Over!"), std::string::npos);
  ASSERT_NE(transcript.find("Thanks for playing!!!"), std::string::npos);
  // Two batches for the menu, a reply of two keys, the two keys after it,
  // then the whole winning game.
  EXPECT_NE(readFile(recording).find("{Space}"), std::string::npos);

  // As fast as it goes: standard output and a transcript beside it.
  const std::string plain = live.tmux().path("plain.txt");
  const std::string beside = live.tmux().path("beside.txt");
  const std::string errors = live.tmux().path("plain.err");
  ASSERT_EQ(run(shellQuote(gameBinary()) + " --plain --replay " + shellQuote(recording) + " --transcript " +
                shellQuote(beside) + " > " + shellQuote(plain) + " 2> " + shellQuote(errors)),
            0)
      << readFile(errors);
  EXPECT_EQ(readFile(plain), transcript);
  EXPECT_EQ(readFile(beside), transcript);

  // At the pace it was played, in the terminal; the screen shows the game,
  // and keys pressed meanwhile change nothing.
  PlaySession again("--mute --replay " + shellQuote(recording) + " --transcript again.txt");
  ASSERT_TRUE(again.waitFor({"Game Over!"}, 60s)) << again.screen();
  again.type("2");
  again.tmux().send({"Enter"});
  again.tmux().send({"Down"});
  ASSERT_TRUE(again.waitFor({"Zeit:"}, 120s)) << again.screen();
  ASSERT_EQ(again.tmux().exitStatus(180s), 0) << readFile(again.tmux().path("stderr"));
  EXPECT_EQ(readFile(again.tmux().path("again.txt")), transcript);
}

// Esc ends a replay at once, as the end of the game: status 0, nothing said.
TEST(RecordedGame, EscEndsAReplayInTheTerminal) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  PlaySession live("--mute --record live.rec");
  ASSERT_NO_FATAL_FAILURE(loseOnce(live));
  live.tmux().send({"Down"});
  live.tmux().send({"Down"});
  live.tmux().send({"Enter"});
  ASSERT_EQ(live.tmux().exitStatus(kScreenTimeout), 0) << readFile(live.tmux().path("stderr"));

  PlaySession again("--mute --replay " + shellQuote(live.tmux().path("live.rec")));
  // The tune plays for a few seconds: Esc comes in the middle of it.
  ASSERT_TRUE(again.waitFor({"Game Over!"}, 60s)) << again.screen();
  again.tmux().send({"Escape"});
  ASSERT_EQ(again.tmux().exitStatus(kScreenTimeout), 0) << again.screen();
  EXPECT_EQ(readFile(again.tmux().path("stderr")), "");
  EXPECT_NE(again.screen().find("Game Over!"), std::string::npos)
      << "the screen stays as the replay left it:\n"
      << again.screen();
  expectCleanExit(again);
}

// A private sound server whose sink is read (the device plays as a sound
// card's does), when there is one; else the game's silent timer plays.
struct SoundServer {
  PulseServer pulse;
  SinkMonitor monitor;
  bool on = false;
  SoundServer() {
    on = pulse.start() && monitor.start();
    if (on) setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  }
  ~SoundServer() {
    monitor.stop();
    pulse.stop();
    unsetenv("SDL_AUDIODRIVER");
  }
};

// The two recordings' tones, compared: every tone of the same frequency
// and of the same length within one unit of the speaker's player. The rests
// between them (where a key started the next sound), and the last tone (cut
// short where a key ended the game), within one clock tick: a key goes down
// anywhere within its tick, and the replay hands it over at the tick's
// start.
void expectSameTones(const std::string& livePath, const std::string& againPath) {
  const Wav live = readWav(livePath);
  const Wav again = readWav(againPath);
  ASSERT_GT(live.rate, 0) << livePath << " is no WAV file";
  ASSERT_EQ(again.rate, live.rate) << againPath;
  const std::vector<Tone> a = toneList(live.samples, live.rate);
  const std::vector<Tone> b = toneList(again.samples, again.rate);
  ASSERT_GT(a.size(), 10u) << "the live game's recording holds hardly a tone";
  const long unit = 2048L * live.rate / kPitHz + 1;
  const long tick = 65536L * live.rate / kPitHz + 1;
  std::size_t mismatches = 0;
  std::ostringstream first;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const bool both = i < a.size() && i < b.size();
    // The last tone is the one the end of the game cut short, at a key.
    const bool keyed = a[i].frequency == 0 || i + 1 == a.size();
    const bool same = both && a[i].frequency == b[i].frequency &&
                      std::abs(a[i].samples - b[i].samples) <= (keyed ? tick : unit);
    if (same) continue;
    if (mismatches++ == 0) {
      first << "first at entry " << i << ": live ";
      if (i < a.size())
        first << a[i];
      else
        first << "(none)";
      first << ", replayed ";
      if (i < b.size())
        first << b[i];
      else
        first << "(none)";
    }
  }
  EXPECT_EQ(mismatches, 0u) << mismatches << " of " << a.size() << " entries differ (" << b.size()
                            << " replayed); " << first.str();
  std::printf("%zu tones and rests live, %zu replayed, %zu differ\n", a.size(), b.size(), mismatches);
}

// Three games lost (three game-over tunes, each picked from the clock), then
// the menu's last entry; replayed with the device and with --mute.
TEST(RecordedGame, ReplaysToTheLiveTonesOfThreeGameOvers) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  SoundServer sound;
  PlaySession live("--record live.rec --wav live.wav");
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(loseOnce(live));
  live.tmux().send({"Down"});
  live.tmux().send({"Down"});
  live.tmux().send({"Enter"});
  ASSERT_EQ(live.tmux().exitStatus(kScreenTimeout), 0) << readFile(live.tmux().path("stderr"));

  PlaySession again("--replay " + shellQuote(live.tmux().path("live.rec")) + " --wav again.wav");
  ASSERT_EQ(again.tmux().exitStatus(180s), 0) << readFile(again.tmux().path("stderr"));
  expectSameTones(live.tmux().path("live.wav"), again.tmux().path("again.wav"));
  // And with the silent timer in place of the device.
  PlaySession mute("--mute --replay " + shellQuote(live.tmux().path("live.rec")) + " --wav mute.wav");
  ASSERT_EQ(mute.tmux().exitStatus(180s), 0) << readFile(mute.tmux().path("stderr"));
  expectSameTones(live.tmux().path("live.wav"), mute.tmux().path("mute.wav"));
}

// The countdown run out: the sirens, the chant, the end.
TEST(RecordedGame, ReplaysToTheLiveTonesOfTheTimeOut) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  SoundServer sound;
  PlaySession live("--record live.rec --wav live.wav");
  ASSERT_NO_FATAL_FAILURE(playStory(live));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(live));
  ASSERT_EQ(live.tmux().exitStatus(240s), 0) << readFile(live.tmux().path("stderr"));

  PlaySession again("--replay " + shellQuote(live.tmux().path("live.rec")) + " --wav again.wav");
  ASSERT_EQ(again.tmux().exitStatus(240s), 0) << readFile(again.tmux().path("stderr"));
  expectSameTones(live.tmux().path("live.wav"), again.tmux().path("again.wav"));
}

// Keys faster than the game takes them: a burst of presses in the race and
// a paste of 100 KB after them, which the race takes one key a pass, then
// Esc. The game took them at waits it made in its own time; the replay
// hands every batch to the wait that took it, and tells the same game.
TEST(RecordedGame, KeysFasterThanTheGameTakesThemReplayAsTheyWereTaken) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  PlaySession live("--mute --record live.rec --transcript live.txt");
  ASSERT_NO_FATAL_FAILURE(playStory(live));
  ASSERT_NO_FATAL_FAILURE(startRefuelling(live));
  std::string burst;
  for (int i = 0; i < 60; ++i) burst += i % 2 == 0 ? 'A' : 'B';
  live.tmux().type(burst);
  live.tmux().paste(std::string(100 * 1024, 'x'));
  live.tmux().send({"Escape"});
  ASSERT_EQ(live.tmux().exitStatus(60s), 0) << readFile(live.tmux().path("stderr"));
  const std::string recording = live.tmux().path("live.rec");
  const std::string transcript = readFile(live.tmux().path("live.txt"));
  ASSERT_NE(transcript.find("Zeit:"), std::string::npos);
  // The paste came in many batches, taken by as many waits.
  const std::string keys = readFile(recording);
  std::size_t batches = 0;
  for (std::size_t at = keys.find("xxxxxxxx"); at != std::string::npos; at = keys.find("\n", at)) {
    ++batches;
    at = keys.find("xxxxxxxx", keys.find('\n', at));
    if (at == std::string::npos) break;
  }
  EXPECT_GT(batches, 1u) << "the paste came as one batch";

  const std::string plain = live.tmux().path("plain.txt");
  const std::string errors = live.tmux().path("plain.err");
  ASSERT_EQ(run(shellQuote(gameBinary()) + " --plain --replay " + shellQuote(recording) + " > " +
                shellQuote(plain) + " 2> " + shellQuote(errors)),
            0)
      << readFile(errors) << keys.substr(0, 4000);
  EXPECT_EQ(readFile(plain), transcript);
}

}  // namespace
}  // namespace kavrek::testing
