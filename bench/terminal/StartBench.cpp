// Start and end through a pseudo-terminal: the time from starting the game
// to reading its first frame (the title menu), and from the first byte of
// the end (after the Enter on Beenden) to the program's end, with a terminal that answers the game's
// questions at once and with one that never answers.
// Usage: bench_terminal_start [runs] [program]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PtyChild.h"

using namespace kavrek::bench;

namespace {

constexpr Clock kMs = 1'000'000;

// What a terminal with the keyboard protocol and direct colour answers.
const std::string kAnswers = "\x1b[?0u\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?62;22c";

struct Run {
  double firstFrameMs = -1;
  double endMs = -1;
  int status = -1;
};

Run once(const std::string& program, bool answers) {
  Run r;
  const Clock t0 = nowNanos();
  PtyChild game = PtyChild::exec(program, {"--mute"});
  std::string out;
  if (answers) {
    if (!game.readUntil(out, "\x1b[c", 5000 * kMs)) return r;
    game.write(kAnswers);
  }
  if (!game.readUntil(out, "Beenden", 5000 * kMs)) return r;
  r.firstFrameMs = static_cast<double>(nowNanos() - t0) / 1e6;
  game.readFor(out, 150 * kMs);  // a redraw for the upgraded colours, the flags pushed
  // To Beenden, one step per pass of the menu.
  std::size_t mark = out.size();
  game.write("\x1b[B");
  if (!game.readUntil(out, "-- Info --", 2000 * kMs, mark)) return r;
  mark = out.size();
  game.write("\x1b[B");
  if (!game.readUntil(out, "-- Beenden --", 2000 * kMs, mark)) return r;
  game.readFor(out, 20 * kMs);
  mark = out.size();
  game.write("\r");
  // The end begins with the first byte after the Enter (the flags popped,
  // or the terminal given back); the menu's own pace comes before it.
  while (out.size() == mark) {
    if (game.readFor(out, 2 * kMs) == 0 && nowNanos() - t0 > 10'000 * kMs) return r;
  }
  const Clock t1 = nowNanos();
  // The game pops the keyboard protocol's flags and asks once more to know
  // that no report is left unread.
  if (answers && game.readUntil(out, "\x1b[c", 2000 * kMs, mark)) game.write("\x1b[?62;22c");
  r.status = game.finish(5000 * kMs);
  r.endMs = static_cast<double>(nowNanos() - t1) / 1e6;
  return r;
}

void report(const char* what, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("%-44s no runs completed\n", what);
    return;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s runs %3zu   min %7.2f ms   median %7.2f ms   max %7.2f ms\n", what, ms.size(), ms.front(),
              ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::string program = argc > 2 ? argv[2] : KAVREK_BINARY;
  std::printf("%s, TERM=xterm-256color, --mute\n", program.c_str());
  for (const bool answers : {true, false}) {
    std::vector<double> first, end;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
      const Run r = once(program, answers);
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
  return 0;
}
