// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings damaged at random (bytes changed, lines cut, doubled or moved,
// noise): the reader never crashes or hangs, refuses each bad file with a
// reason, and whatever it accepts writes back to the same recording. Run
// under the sanitizers with the rest; scripts/fuzz runs the same check under
// libFuzzer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RecordingCheck.h"

namespace kavrek::record {
namespace {

// Damages a valid recording in 20000 rounds and passes each result to checkRecordingText, which
// returns an empty string when the parser behaved. The text is split into lines that keep their
// line ends, so joining them again changes nothing but the damage done. Each round starts from the
// undamaged lines and applies one to four random changes.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    out.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos + 1));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return out;
}

TEST(RecordingFuzz, DamagedRecordingsAreReadOrRefusedWithAReason) {
  const std::string good =
      "kavrek recording 1\nversion 1.0.0\nstart 786520\n# ticks since the start\n31 {Enter}\n64 3\n70 "
      "{Enter}\n"
      "80 {Shift}A{Code 0 30}ä{{}\n81 {Space}{F12}{Break}\n2210 BABA\ngone 2301\n";
  const std::string pieces[] = {"{",
                                "}",
                                "{{",
                                "{Code ",
                                "{Enter}",
                                " ",
                                "\n",
                                "\r\n",
                                "#",
                                "end ",
                                "gone ",
                                "start ",
                                "0",
                                "9",
                                "-",
                                "\xc3",
                                "\xa4",
                                "\xe2\x82",
                                "\xff",
                                "\t",
                                "version ",
                                "kavrek recording 1\n",
                                "99999999999999"};
  // A fixed seed gives the same series of numbers on each run, so a failure can be repeated.
  std::mt19937 rng(20261224);
  // n must not be 0, as the remainder would be undefined; the callers check for empty lines or add
  // 1 first.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  long accepted = 0;
  long refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> ls = lines(good);
    for (int n = 1 + static_cast<int>(pick(4)); n > 0; --n) {
      // Taken anew for each change, because inserting or cutting lines below can leave this
      // reference dangling.
      std::string& l = ls[pick(ls.size())];
      switch (pick(7)) {
        case 0:
          if (!l.empty()) l[pick(l.size())] = static_cast<char>(rng());
          break;
        case 1: l.insert(pick(l.size() + 1), pieces[pick(std::size(pieces))]); break;
        case 2:
          // Takes out one to four bytes; erase stops at the end of the line if fewer are left.
          if (!l.empty()) l.erase(pick(l.size()), 1 + pick(4));
          break;
        case 3: ls.insert(ls.begin() + static_cast<long>(pick(ls.size())), ls[pick(ls.size())]); break;
        case 4: std::swap(ls[pick(ls.size())], ls[pick(ls.size())]); break;
        // Keeps at least the first line, so the next change still has a line to pick.
        case 5: ls.resize(1 + pick(ls.size())); break;
        default:
          for (int k = static_cast<int>(pick(16)); k > 0; --k) l += static_cast<char>(rng());
      }
    }
    std::string text;
    for (const std::string& l : ls) text += l;
    const std::string failed = checkRecordingText(text);
    ASSERT_EQ(failed, "") << "for the text:\n" << text;
    // Parsed once more just to count which way the text went.
    Recording rec;
    std::string error;
    (parseRecording(text, rec, error) ? accepted : refused)++;
  }
  // The damage reached both sides of the reader.
  EXPECT_GT(accepted, 1000);
  // Both floors lie far below the 20000 rounds; they fail if the damage becomes so mild or so
  // heavy that one outcome hardly occurs.
  EXPECT_GT(refused, 5000);
}

}  // namespace
}  // namespace kavrek::record
