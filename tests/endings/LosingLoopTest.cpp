// SPDX-License-Identifier: GPL-2.0-or-later
// Losing a thousand times in a row: title menu, Start, the story's losing
// screen, the game-over screen, a key, the menu again. Control is handed from
// screen to screen, so the stack at each menu entry and the memory in use
// stay where they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/GameClock.h"
#include "console/Speaker.h"
#include "platform/KeyCodes.h"
#include "platform/sim/SimPlatform.h"
#include "top/RunGame.h"

namespace {
std::atomic<long> liveBlocks{0};
std::atomic<long> liveBytes{0};
}  // namespace

// Every allocation of this test program is counted, by the bytes it asked
// for: kept in a header before the block, since what malloc hands out
// beyond that depends on the heap's layout (a large block mapped on its own
// is rounded up to whole pages, and whether one is depends on the run).
// (The replacements pair malloc with free themselves; the compiler cannot
// see that.)
constexpr std::size_t kHeader = alignof(std::max_align_t);
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  char* p = static_cast<char*>(std::malloc(kHeader + n));
  if (!p) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(p) = n;
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  liveBytes.fetch_add(static_cast<long>(n), std::memory_order_relaxed);
  return p + kHeader;
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
// (Not inlined: where the compiler sees a block from operator new given
// back, it takes the header before it for memory outside the block.)
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  liveBytes.fetch_sub(static_cast<long>(*reinterpret_cast<std::size_t*>(block)), std::memory_order_relaxed);
  std::free(block);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace kavrek {
namespace {

struct MenuEntry {
  std::uintptr_t stack;  // address of a local in the wait at the menu's first pass
  long blocks;
  long bytes;  // asked for; the simulated platform's tone log left out
};

TEST(LosingLoop, AThousandLossesLeaveStackAndMemoryFlat) {
  constexpr int kLosses = 1000;
  SimPlatform sim;
  sim.setTimeLimit(sim.now() + 4 * 3600 * kSecond);
  Console con(sim);
  GameClock clock(con);
  Speaker sp(con, sim);
  Game game{con, clock, sp};

  std::vector<MenuEntry> entries;
  std::vector<int> tunes;
  // The records themselves must not grow while the run is measured.
  entries.reserve(kLosses + 2);
  tunes.reserve(kLosses + 2);
  bool inMenu = false;
  int gameOvers = 0;

  // The player: Enter on Start; on the story's first screen, reply 1
  // (Surrender) and Shift for each wait of the losing screen; Shift once the
  // game-over tune has had time to end. After the last loss, Beenden. (While
  // the story is a single blank screen waiting for a key, Shift there.)
  int storyScreens = 0;
  long replies = 0;
  sim.setIdleHandler([&](SimPlatform& s) {
    const bool menu = s.shownRow(7).find("-- Men") != std::string::npos;
    const bool gameOver = s.shownRow(1).rfind("Game Over!", 0) == 0;
    if (menu) {
      if (!inMenu) {
        inMenu = true;
        storyScreens = 0;
        volatile char here = 0;
        const long toneLogBytes = static_cast<long>(s.toneLog().capacity() * sizeof(SimPlatform::ToneChange));
        entries.push_back(
            {reinterpret_cast<std::uintptr_t>(&here), liveBlocks.load(), liveBytes.load() - toneLogBytes});
        if (gameOvers == kLosses) {
          s.press(keys::kDown);
          s.press(keys::kDown);
          s.press(keys::kEnter);
        } else {
          s.press(keys::kEnter);
        }
      }
      return;
    }
    inMenu = false;
    if (gameOver) {
      if (static_cast<int>(tunes.size()) == gameOvers) {
        ++gameOvers;
        tunes.push_back(game.flashPhase);
      }
      s.pressShift(6 * kSecond);
      return;
    }
    bool blank = true;
    for (int r = 1; r <= 24 && blank; ++r) blank = s.shownRow(r) == std::string(80, ' ');
    if (!blank && storyScreens++ == 0) {
      s.type("1\r");
      ++replies;
    } else {
      s.pressShift();
    }
  });

  EXPECT_EQ(runGame(game), 0);
  std::printf("story flow: %s\n",
              replies > 0 ? "Opening, reply 1, Surrender" : "placeholder (one blank screen)");
  ASSERT_EQ(gameOvers, kLosses);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kLosses + 1));
  // All three tunes came up along the way.
  for (int t : {1, 2, 3}) EXPECT_NE(std::find(tunes.begin(), tunes.end(), t), tunes.end()) << t;

  // From the hundredth entry on nothing moves (the first ones set up what
  // lasts for the run: the key buffers settle once, some 4 KB, by then).
  constexpr std::size_t kSettled = 100;
  const MenuEntry& base = entries[kSettled];
  std::uintptr_t lo = base.stack, hi = base.stack;
  long minBlocks = base.blocks, maxBlocks = base.blocks, minBytes = base.bytes, maxBytes = base.bytes;
  for (std::size_t i = kSettled; i < entries.size(); ++i) {
    lo = std::min(lo, entries[i].stack);
    hi = std::max(hi, entries[i].stack);
    minBlocks = std::min(minBlocks, entries[i].blocks);
    maxBlocks = std::max(maxBlocks, entries[i].blocks);
    minBytes = std::min(minBytes, entries[i].bytes);
    maxBytes = std::max(maxBytes, entries[i].bytes);
  }
  std::printf("menu entries 1, 101, %d: stack %#lx %#lx %#lx; live blocks %ld %ld %ld; bytes %ld %ld %ld\n",
              kLosses + 1, static_cast<unsigned long>(entries[0].stack),
              static_cast<unsigned long>(base.stack), static_cast<unsigned long>(entries.back().stack),
              entries[0].blocks, base.blocks, entries.back().blocks, entries[0].bytes, base.bytes,
              entries.back().bytes);
  std::printf("entries 101-%d: stack spread %lu bytes, blocks %ld-%ld, bytes %ld-%ld\n", kLosses + 1,
              static_cast<unsigned long>(hi - lo), minBlocks, maxBlocks, minBytes, maxBytes);
  EXPECT_EQ(hi - lo, 0u);
  EXPECT_EQ(entries[0].stack, base.stack);
  EXPECT_EQ(maxBlocks, minBlocks);
  EXPECT_EQ(maxBytes, minBytes);
}

}  // namespace
}  // namespace kavrek
