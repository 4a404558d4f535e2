// SPDX-License-Identifier: GPL-2.0-or-later
// A huge paste into the game: the memory each waiting key takes in the
// keyboard buffer, and how fast the keys are taken in and polled out again.
// Keys are never dropped, so a paste of N keys waits in full until the game
// has read it. Usage: bench_refuel_paste [keys in millions ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/Console.h"

namespace {

using kavrek::Nanos;
using Clock = std::chrono::steady_clock;

long residentKiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      in >> kib;
      return kib;
    }
  }
  return -1;
}

// Delivers the paste 4096 keys per wait, as a terminal's reads would.
class PastePlatform : public kavrek::Platform {
 public:
  explicit PastePlatform(std::size_t keys) : left_(keys) {}
  Nanos now() override { return 0; }
  void present(const kavrek::Screen&) override {}
  bool wait(Nanos, std::vector<kavrek::KeyEvent>& out) override {
    for (int n = 0; n < 4096 && left_ > 0; ++n, --left_) {
      // A quarter of them extended keys (arrows), the rest letters.
      out.push_back(
          {left_ % 4 == 3 ? std::string("\0H", 2) : std::string(1, static_cast<char>('a' + left_ % 26))});
    }
    return true;
  }
  void wake() override {}
  void shutdown() override {}
  bool done() const { return left_ == 0; }

 private:
  std::size_t left_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> millions;
  for (int i = 1; i < argc; ++i) millions.push_back(std::atof(argv[i]));
  if (millions.empty()) millions = {1, 8};
  for (double m : millions) {
    const auto keys = static_cast<std::size_t>(m * 1e6);
    PastePlatform platform(keys);
    kavrek::Console con(platform);
    const long before = residentKiB();
    const auto t0 = Clock::now();
    while (!platform.done()) con.pumpNow();
    const double takeIn = std::chrono::duration<double>(Clock::now() - t0).count();
    const long after = residentKiB();
    const auto t1 = Clock::now();
    std::size_t polled = 0;
    while (!con.pollKey().empty()) ++polled;
    const double pollOut = std::chrono::duration<double>(Clock::now() - t1).count();
    std::printf(
        "%9zu keys waiting: %7.1f MB more resident (%.1f bytes per key), taken in in %.3f "
        "s, polled out in %.3f s (%.1f ns each)%s\n",
        keys, static_cast<double>(after - before) / 1024.0,
        static_cast<double>(after - before) * 1024.0 / static_cast<double>(keys), takeIn, pollOut,
        pollOut * 1e9 / static_cast<double>(polled), polled == keys ? "" : "  KEYS LOST");
  }
  return 0;
}
