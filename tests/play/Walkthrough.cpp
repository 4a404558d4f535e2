// SPDX-License-Identifier: GPL-2.0-or-later
#include "Walkthrough.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace kavrek::testing {
namespace {

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kScreenTimeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
}

int characterCount(const std::string& utf8) {
  int n = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Types a reply and Enter at the prompt on the screen, then waits for the
// screen it leads to.
void reply(PlaySession& s, std::string_view answer, std::initializer_list<std::string_view> next) {
  s.type(answer);
  s.tmux().send({"Enter"});
  ASSERT_TRUE(s.waitFor(next)) << "after reply " << answer << ":\n" << s.screen();
}

// A narration screen with its two waits: the first key leaves it standing,
// the second brings the next screen.
void twoWaits(PlaySession& s) {
  const std::string shown = s.screen();
  ASSERT_TRUE(s.press("Space")) << s.screen();
  EXPECT_EQ(s.screen(), shown) << "one key press left the screen";
  ASSERT_TRUE(s.press("Space")) << s.screen();
  ASSERT_TRUE(pollUntil([&] { return s.screen() != shown; })) << s.screen();
}

std::string litresFor(int presses) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4.1f", presses * 0.05);
  return buf;
}

}  // namespace

int rowLength(const PlaySession& s, int row) {
  return characterCount(s.row(row));
}

void expectPrompt(const PlaySession& s, std::string_view prompt, int typedAhead) {
  const int width = characterCount(std::string(prompt));
  const bool there = pollUntil([&] {
    return s.cursorColumn() == width + 1 + typedAhead && s.cells(s.cursorRow(), 1, width) == prompt;
  });
  EXPECT_TRUE(there) << "prompt \"" << prompt << "\" with " << typedAhead << " typed ahead; cursor at row "
                     << s.cursorRow() << " column " << s.cursorColumn() << ":\n"
                     << s.screen();
}

void playStory(PlaySession& s) {
  ASSERT_TRUE(s.waitFor({"-- Menü --", "-- Start --", "Beenden"})) << s.screen();
  ASSERT_TRUE(s.attach()) << "no game process";
  s.tmux().send({"Enter"});

  ASSERT_TRUE(
      s.waitFor({"Was nun?", "(1) Ich bleibe stehen und ergebe mich!", "(3) Ich laufe in die Nebenstrasse"}))
      << s.screen();
  expectPrompt(s, "? ");
  ASSERT_NO_FATAL_FAILURE(
      reply(s, "3",
            {"(1) Ich versuche die Tür der Ente zu öffnen und die Omi auf den Beifahrersitz",
             "\n    zu schubsen.\n", "(3) Ich ergebe mich."}));
  expectPrompt(s, "Jetzt ist schnelles Handeln angesagt! > ");
  ASSERT_NO_FATAL_FAILURE(
      reply(s, "1", {"(2) Bremsen", "(4) Mit Vollgas wenden und auf die andere Autobahnseite fahren"}));
  expectPrompt(s, "> ");
  ASSERT_NO_FATAL_FAILURE(reply(s, "2", {"Du bremst und was nun?", "(3) Weiterfahren"}));
  expectPrompt(s, "> ");
  ASSERT_NO_FATAL_FAILURE(reply(s, "2", {"Sieben Dienst-Wagen stehen hier.", "(2) Ich rate mal."}));
  expectPrompt(s, "> ");

  // No hints: the car list on a cleared screen, the prompt on row 11.
  ASSERT_NO_FATAL_FAILURE(reply(s, "2", {"1. Dienstwagen 1", "7. Dienstwagen 7"}));
  EXPECT_EQ(s.row(1), "");
  EXPECT_EQ(s.row(2), " 1     2     3     4     5    6    7");
  expectPrompt(s, "Na, welcher Dienstwagen soll es sein? ");
  EXPECT_EQ(s.cursorRow(), 11);
  ASSERT_NO_FATAL_FAILURE(reply(s, "3", {"Richtig geratten und logisch gedacht, prima gemacht!!!"}));

  // The blank that ends the wait stands typed at the next prompt.
  ASSERT_TRUE(s.press("Space")) << s.screen();
  ASSERT_TRUE(s.waitFor({"Willst du geradeaus weiterfahren (1)  oder in die rechte Ausfahrt (2)?"}))
      << s.screen();
  expectPrompt(s, "Willst du geradeaus weiterfahren (1)  oder in die rechte Ausfahrt (2)? ", 1);
  s.type("1");
  s.tmux().send({"Enter"});
  ASSERT_TRUE(pollUntil([&] { return s.screen().find("Willst du") == std::string::npos; })) << s.screen();

  // Five narration screens of two waits each; the third is the question.
  for (int screen = 1; screen <= 5; ++screen) {
    SCOPED_TRACE("narration screen " + std::to_string(screen));
    if (screen == 3) {
      EXPECT_EQ(s.row(1), "Na, wer ist es?");
      EXPECT_EQ(s.row(2), "");
    }
    ASSERT_NO_FATAL_FAILURE(twoWaits(s));
  }

  // The ten blanks of those waits all stand typed at the bear's prompt.
  ASSERT_TRUE(s.waitFor({"Ein großer Bär steht vor euch. Was wollt ihr tun?", "\n1. Überfahren\n",
                         "\n2. Ihn um den Weg zur nächsten Tankstelle fragen\n"}))
      << s.screen();
  expectPrompt(s, "> ", 10);
  s.type("2");
  s.tmux().send({"Enter"});
  ASSERT_TRUE(pollUntil([&] { return s.screen().find("Bär steht vor euch") == std::string::npos; }))
      << s.screen();
  ASSERT_NO_FATAL_FAILURE(twoWaits(s));

  // The filling station: 4 lines, blank, 2 lines, blank, 2 lines.
  {
    SCOPED_TRACE("filling station");
    const int expected[] = {-1, -1, -1, -1, 0, -1, -1, 0, -1, -1, 0};
    for (int r = 1; r <= 11; ++r) {
      if (expected[r - 1] == 0) {
        EXPECT_EQ(rowLength(s, r), 0) << "row " << r << "\n" << s.screen();
      } else {
        EXPECT_GT(rowLength(s, r), 0) << "row " << r << "\n" << s.screen();
      }
    }
  }
  ASSERT_NO_FATAL_FAILURE(twoWaits(s));

  // The instructions: lines of 76, 73 and 64 characters (the second ending
  // in a hyphen), an empty line and one of 71, from the top row.
  ASSERT_TRUE(pollUntil([&] { return rowLength(s, 5) == 71; })) << s.screen();
  EXPECT_EQ(rowLength(s, 1), 76) << s.screen();
  EXPECT_EQ(rowLength(s, 2), 73) << s.screen();
  EXPECT_EQ(s.row(2).back(), '-') << s.screen();
  EXPECT_EQ(rowLength(s, 3), 64) << s.screen();
  EXPECT_EQ(rowLength(s, 4), 0) << s.screen();
  EXPECT_EQ(rowLength(s, 6), 0) << s.screen();
  EXPECT_NE(s.screen().find("A und B"), std::string::npos) << s.screen();
}

void startRefuelling(PlaySession& s) {
  const std::string instructions = s.screen();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(s.press("Space")) << s.screen();
    EXPECT_EQ(s.screen(), instructions) << "key " << i + 1 << " of 3 left the instructions";
  }
  s.tmux().send({"Space"});
  ASSERT_TRUE(pollUntil([&] { return s.cells(13, 43, 4) == " 0.0" && s.cells(5, 70, 5) == "Zeit:"; }))
      << s.screen();
  // The blanks that ended the three waits (and the two before) count for
  // nothing; the countdown runs from 64.9 down.
  const std::string time = s.cells(5, 70, 11);
  EXPECT_EQ(time.substr(0, 7), "Zeit:  ") << time;
  EXPECT_LE(std::atof(time.substr(5).c_str()), 64.9) << time;
  EXPECT_EQ(s.tmux().format("#{cursor_flag}"), "0") << "the cursor is hidden";
}

void fillTank(PlaySession& s) {
  constexpr int kPresses = 999;
  constexpr int kBurst = 100;  // even: every burst starts with A
  const auto start = std::chrono::steady_clock::now();
  int sent = 0;
  while (sent < kPresses) {
    const int n = std::min(kBurst, kPresses - sent);
    std::string burst;
    for (int i = 0; i < n; ++i) burst += (sent + i) % 2 == 0 ? 'A' : 'B';
    s.type(burst);
    sent += n;
    if (sent == kPresses) break;
    // Every press counted, none lost: 0.05 litres each.
    const std::string litres = litresFor(sent);
    ASSERT_TRUE(pollUntil([&] { return s.cells(13, 43, 4) == litres; }))
        << "after " << sent << " presses the display shows \"" << s.cells(13, 43, 4) << "\", not \"" << litres
        << "\"";
  }
  // The 999th press starts the escape ending at once.
  ASSERT_TRUE(s.waitFor({"Return..."})) << "after 999 presses:\n" << s.screen();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::testing::Test::RecordProperty("presses_seconds", std::to_string(seconds));
  std::printf("999 presses sent and counted in %.2f s\n", seconds);
  EXPECT_EQ(s.row(9), "Return...") << s.screen();
}

void finishEnding(PlaySession& s, bool inHiddenPhase) {
  // The ending shows the cursor below its text.
  ASSERT_TRUE(pollUntil([&] { return s.tmux().format("#{cursor_flag}") == "1" && s.cursorRow() == 10; }))
      << s.screen();
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_EQ(rowLength(s, 4), 0);
  EXPECT_EQ(rowLength(s, 8), 0);

  // The credits below it, rows 10 to 17.
  s.tmux().send({"Enter"});
  ASSERT_TRUE(pollUntil([&] { return rowLength(s, 16) > 0 && rowLength(s, 17) > 0; })) << s.screen();
  EXPECT_EQ(s.row(9), "Return...");
  for (int r : {10, 12, 14}) EXPECT_GT(rowLength(s, r), 0) << "row " << r << "\n" << s.screen();
  for (int r : {11, 13, 15}) EXPECT_EQ(rowLength(s, r), 0) << "row " << r << "\n" << s.screen();
  const std::string credits = s.screen();

  // Each of the five pauses ends on its own key.
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(s.press("Space")) << "pause " << i << "\n" << s.screen();
    EXPECT_EQ(s.screen(), credits) << "after " << i << " keys the credits still stand";
  }
  s.tmux().send({"Space"});
  // It blinks: polled until seen in its shown phase, at row 1.
  ASSERT_TRUE(pollUntil([&] { return s.row(1) == "Thanks for playing!!!"; })) << s.screen();
  EXPECT_EQ(rowLength(s, 3), 0) << "the screen was cleared";
  EXPECT_EQ(s.tmux().format("#{cursor_flag}"), "1");
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorColumn(), 1);
  if (inHiddenPhase) {
    ASSERT_TRUE(pollUntil([&] { return rowLength(s, 1) == 0; })) << s.screen();
  }
  s.tmux().send({"Space"});
}

void expectCleanExit(PlaySession& s) {
  const auto status = s.tmux().exitStatus(kScreenTimeout);
  ASSERT_TRUE(status.has_value()) << s.screen();
  EXPECT_EQ(*status, 0);
  const std::string before = readFile(s.tmux().path("before"));
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(readFile(s.tmux().path("after")), before) << "stty -g before and after";
  EXPECT_TRUE(s.tmux().cursorVisible());
  // The wrapper's mark, printed where the game left the cursor, in the
  // colours it left current: row 25, column 1, no colour or attribute.
  ASSERT_TRUE(pollUntil([&] { return s.endMarkRow() != 0; })) << s.screen();
  EXPECT_EQ(s.endMarkRow(), 25) << s.screen();
  EXPECT_EQ(s.colouredRow(25), PlaySession::kEndMark) << "escapes before the mark are colours left set";
  EXPECT_EQ(readFile(s.tmux().path("stderr")), s.notices()) << "nothing said on stderr after the start";
}

}  // namespace kavrek::testing
