// SPDX-License-Identifier: GPL-2.0-or-later
// Start and end through a pseudo-terminal: the time from starting the game
// to reading its first frame (the title menu), and from the first byte of
// the end (after the Enter on Beenden) to the program's end, with a terminal that answers the game's
// questions at once and with one that never answers; muted, and with sound
// on as this machine has it (the program's own line about the sound is
// printed, so that a missing device shows).
// Usage: bench_terminal_start [runs] [program]
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PtyGame.h"
#include "SteadyClock.h"

using kavrek::testing::gameBinary;
using kavrek::testing::PtyGame;
using kavrek::testing::PtyOptions;
using kavrek::testing::steadyNanos;
using namespace std::chrono_literals;

namespace {

// What a terminal with the keyboard protocol and direct colour answers.
const std::string kAnswers = "\x1b[?0u\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?62;22c";

struct Run {
  double firstFrameMs = -1;
  double endMs = -1;
  int status = -1;
};

// Whether the program has ended, without collecting its status.
bool ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

Run once(const std::string& program, bool answers, bool mute, std::string& said) {
  Run r;
  const long long t0 = steadyNanos();
  // Bytes only: the emulator's time is not the game's.
  PtyGame game(program, mute ? std::vector<std::string>{"--mute"} : std::vector<std::string>{},
               PtyOptions{"xterm-256color", nullptr, false});
  if (answers) {
    if (!game.waitForBytes("\x1b[c", 0, 5s)) return r;
    game.write(kAnswers);
  }
  if (!game.waitForBytes("Beenden", 0, 5s)) return r;
  r.firstFrameMs = static_cast<double>(steadyNanos() - t0) / 1e6;
  game.readFor(150ms);  // a redraw for the upgraded colours, the flags pushed
  // To Beenden, one step per pass of the menu.
  std::size_t mark = game.raw().size();
  game.write("\x1b[B");
  if (!game.waitForBytes("-- Info --", mark, 2s)) return r;
  mark = game.raw().size();
  game.write("\x1b[B");
  if (!game.waitForBytes("-- Beenden --", mark, 2s)) return r;
  game.readFor(20ms);
  mark = game.raw().size();
  game.write("\r");
  // The end begins with the first byte after the Enter (the flags popped,
  // or the terminal given back); the menu's own pace comes before it.
  if (!game.waitUntil([&] { return game.raw().size() > mark; }, 10s)) return r;
  const long long t1 = steadyNanos();
  // The game pops the keyboard protocol's flags and asks once more to know
  // that no report is left unread.
  if (answers && game.waitForBytes("\x1b[c", mark, 2s)) game.write("\x1b[?62;22c");
  // The end is when the process has ended, looked at every millisecond.
  const long long deadline = t1 + 5'000'000'000LL;
  while (!ended(game.pid()) && steadyNanos() < deadline) game.readSome(1ms);
  r.endMs = static_cast<double>(steadyNanos() - t1) / 1e6;
  r.status = game.finish(5s);
  said = game.stderrText();
  return r;
}

void report(const char* what, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("%-44s no runs completed\n", what);
    return;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s runs %3zu   min %7.2f ms   median %7.2f ms   max %7.2f ms\n", what, ms.size(),
              ms.front(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::string program = argc > 2 ? argv[2] : gameBinary();
  std::printf("%s, TERM=xterm-256color\n", program.c_str());
  for (const bool mute : {true, false}) {
    std::string said;
    std::printf("\n%s\n", mute ? "--mute" : "sound on");
    for (const bool answers : {true, false}) {
      std::vector<double> first, end;
      int failed = 0;
      for (int i = 0; i < runs; ++i) {
        const Run r = once(program, answers, mute, said);
        if (r.firstFrameMs < 0 || r.status != 0) {
          ++failed;
          continue;
        }
        first.push_back(r.firstFrameMs);
        end.push_back(r.endMs);
      }
      const char* who = answers ? "terminal answers" : "terminal never answers";
      report((std::string(who) + ": start to first frame").c_str(), first);
      report((std::string(who) + ": first byte of the end to exit").c_str(), end);
      if (failed) std::printf("  %d runs failed\n", failed);
    }
    if (!said.empty()) std::printf("  the program said: %s", said.c_str());
  }
  return 0;
}
