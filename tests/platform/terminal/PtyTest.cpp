// SPDX-License-Identifier: GPL-2.0-or-later
// The game and the terminal front end in a pseudo-terminal, with the test
// playing the terminal: answering its queries, speaking the keyboard
// protocol, hanging up.
#include <gtest/gtest.h>

#include "PtyGame.h"
#include "platform/terminal/TerminalPlatform.h"

namespace kavrek::testing {
namespace {

using namespace std::chrono_literals;

TEST(Pty, ClosingTheTerminalEndsQuietly) {
  PtyGame game({"--mute"});
  ASSERT_TRUE(game.waitForText("Beenden")) << game.screen().text();
  const std::string notices = game.stderrText();
  game.hangUp();
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(game.stderrText(), notices) << "nothing said after the start";
}

TEST(Pty, KeyboardProtocolDetectedUsedAndSwitchedOff) {
  PtyGame game({"--mute"});
  // The game asks; we answer as a terminal with the protocol.
  ASSERT_TRUE(game.waitForBytes("\x1b[?u\x1b[c"));
  game.write("\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(game.waitForBytes("\x1b[>31u")) << "flags pushed";
  ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();

  // Down and Enter, each pressed and released: the releases count for nothing.
  game.write("\x1b[B\x1b[1;1:3B");
  ASSERT_TRUE(game.waitForText("-- Info --")) << game.screen().text();
  game.write("\x1b[13u\x1b[13;1:3u");
  ASSERT_TRUE(game.waitForText("Viel Spaß!")) << game.screen().text();

  // Shift alone ends the Info screen's wait and leaves no key behind: the
  // menu comes back (an Enter left behind would have started the story).
  game.write("\x1b[57441;2u\x1b[57441;1:3u");
  ASSERT_TRUE(game.waitForText("-- Menü --")) << game.screen().text();
  ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();

  // Beenden: the flags are popped, then the game makes sure no report sent
  // under them is left unread before it lets the terminal go.
  const std::size_t mark = game.raw().size();
  game.write("\x1b[B\x1b[1;1:3B\x1b[B\x1b[1;1:3B\x1b[13u");
  ASSERT_TRUE(game.waitForBytes("\x1b[<u\x1b[c", mark)) << "flags popped";
  game.write("\x1b[13;1:3u\x1b[?62;22c");
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_NE(game.raw().find("\x1b[?25h", mark), std::string::npos);
}

TEST(Pty, WithoutAnAnswerTheProtocolStaysOff) {
  PtyGame game({"--mute"});
  ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();
  EXPECT_EQ(game.raw().find("\x1b[>"), std::string::npos);
  game.write("\x1b[B\x1b[B\r");
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(game.raw().find("\x1b[<u"), std::string::npos);
}

// TERM=linux: the console's own cursor sequences, and (outside a real
// console, where its modifier state cannot be read) the usual keys.
TEST(Pty, LinuxConsoleSequences) {
  PtyGame game({"--mute"}, "linux");
  ASSERT_TRUE(game.waitForText("-- Start --")) << game.screen().text();
  game.write("\x1b[B\x1b[B\r");
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_NE(game.raw().find("\x1b[?0c"), std::string::npos) << "console cursor back to its default";
  EXPECT_EQ(game.raw().find(" q"), std::string::npos) << "no DECSCUSR on the console";
  EXPECT_EQ(game.raw().find("38;5;"), std::string::npos) << "16 colours only";
}

// A blinking character, shown by the front end alone: it goes off and on by
// itself while the program waits, and only its cell is sent.
TEST(Pty, BlinkingCellsBlinkWhileWaiting) {
  PtyGame shown([] {
    std::string error;
    auto platform = openTerminal(error);
    if (!platform) return 1;
    Screen s;
    s.at(5, 5) = Cell{'X', makeAttr(14, 1, true)};
    s.at(6, 5) = Cell{'Y', makeAttr(14, 1, false)};
    platform->present(s);
    std::vector<KeyEvent> keys;
    while (keys.empty()) platform->wait(kForever, keys);
    platform->shutdown();
    return keys[0].code == "q" ? 0 : 2;
  });
  auto cell = [&] { return shown.screen().glyph(5, 5); };
  ASSERT_TRUE(shown.waitUntil([&] { return cell() == U'X'; }));
  // The first frame may still be arriving: count from the first change of
  // blink phase on.
  ASSERT_TRUE(shown.waitUntil([&] { return cell() == U' '; }, 2s)) << "goes off";
  std::size_t mark = shown.raw().size();
  ASSERT_TRUE(shown.waitUntil([&] { return cell() == U'X'; }, 2s)) << "comes back";
  EXPECT_LT(shown.raw().size() - mark, 60u);
  mark = shown.raw().size();
  ASSERT_TRUE(shown.waitUntil([&] { return cell() == U' '; }, 2s)) << "goes off again";
  EXPECT_LT(shown.raw().size() - mark, 60u);
  EXPECT_EQ(shown.screen().glyph(6, 5), U'Y');
  shown.write("q");
  EXPECT_EQ(shown.exitStatus(), 0);
}

}  // namespace
}  // namespace kavrek::testing
