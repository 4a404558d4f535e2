// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal can do: the colour depth its name promises, whether it
// can show the game at all, and what its answers to the start's questions
// tell (read back from a real terminal emulator library answering them).
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "platform/terminal/TerminalQueries.h"
#include "platform/tty/KeyParser.h"

namespace kavrek::term {
namespace {

// A colourTerm of truecolor or 24bit outranks the terminal's name: plain xterm alone gives Ansi16,
// but with truecolor it gives TrueColour. Another value such as yes is ignored, so xterm-256color
// stays at Palette256. With both unset the result falls back to Ansi16.
TEST(TerminalQueries, ColoursFromTheEnvironment) {
  struct Case {
    const char* term;
    const char* colourTerm;
    ColourMode mode;
  };
  const Case cases[] = {
      {"xterm", nullptr, ColourMode::Ansi16},
      {"xterm-256color", nullptr, ColourMode::Palette256},
      {"xterm", "truecolor", ColourMode::TrueColour},
      {"tmux-256color", "24bit", ColourMode::TrueColour},
      {"linux", nullptr, ColourMode::Ansi16},
      {nullptr, nullptr, ColourMode::Ansi16},
      {"xterm-256color", "yes", ColourMode::Palette256},
  };
  for (const Case& c : cases) {
    // Either name may be null, which a std::string cannot be built from, so a placeholder stands
    // in for the trace.
    SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + " / " +
                 (c.colourTerm ? c.colourTerm : "(unset)"));
    EXPECT_EQ(coloursFromEnvironment(c.term, c.colourTerm), c.mode);
  }
}

TEST(TerminalQueries, TerminalsThatCannotShowTheGame) {
  struct Case {
    const char* term;
    bool refused;
  };
  const Case cases[] = {
      {nullptr, true},
      {"", true},
      {"dumb", true},
      {"xterm", false},
      {"linux", false},
      {"xterm-256color", false},
      {"no-such-terminal-here", false},  // unknown to the database: taken as a usual terminal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    // An empty reason means the terminal is accepted; a refusal is told by its text alone.
    const std::string why = whyTerminalCannotShow(c.term);
    EXPECT_EQ(!why.empty(), c.refused) << why;
    // Only a name that was really set can be quoted in the reason. The null test has to come
    // before the dereference.
    if (c.refused && c.term != nullptr && *c.term != '\0') {
      EXPECT_NE(why.find(std::string("TERM=") + c.term), std::string::npos) << why;
    }
  }
}

// Each report is the reply's payload without its escape introducer and terminator. It counts as
// direct colour only if it starts with 1$r, ends in m and gives 1, 2, 3 as the foreground (38;2).
// In 0;1;38;2;1;2;3;48;5;0 the attributes on either side do no harm, while the same numbers under
// 48 are a background and do not count.
TEST(TerminalQueries, StatusReportsOfTheColourProbe) {
  struct Case {
    const char* name;
    const char* report;
    bool direct;
  };
  const Case cases[] = {
      {"semicolons", "1$r0;38;2;1;2;3m", true},
      {"colon form with an empty colour space", "1$r0;38:2::1:2:3m", true},
      {"colon form with colour space 0", "1$r38:2:0:1:2:3m", true},
      {"colon form without colour space", "1$r38:2:1:2:3m", true},
      {"leading zeros", "1$r0;038;02;01;002;3m", true},
      {"with other attributes", "1$r0;1;38;2;1;2;3;48;5;0m", true},
      {"rounded to the palette", "1$r0;38;5;16m", false},
      {"a nearby colour", "1$r0;38;2;0;0;0m", false},
      {"background only", "1$r0;48;2;1;2;3m", false},
      {"the colour cut short", "1$r0;38;2;1;2m", false},
      {"request refused", "0$r", false},
      {"refused but holding the numbers", "0$r38;2;1;2;3m", false},
      {"a reply to another request", "1$r1;2r", false},
      {"empty", "", false},
      {"no final m", "1$r38;2;1;2;3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reportsDirectColour(c.report), c.direct) << c.report;
  }
}

TEST(TerminalQueries, AnswersTellEachThingOnce) {
  Answers a;
  std::vector<Input> in;
  KeyParser p;
  // Six inputs in one stream: protocol answer, colour report, attributes, the key x, then the
  // protocol and attributes answers again. The first three each bring news; the key and both
  // repeats give None, even though the second attributes answer differs from the first.
  p.feed("\x1b[?0u\x1bP1$r0;38;2;1;2;3m\x1b\\\x1b[?62;22cx\x1b[?0u\x1b[?62c", 0, in);
  std::vector<Answers::News> news;
  for (const Input& i : in) news.push_back(a.take(i));
  using N = Answers::News;
  EXPECT_EQ(news,
            (std::vector<N>{N::KeyboardProtocol, N::DirectColour, N::Attributes, N::None, N::None, N::None}));
  EXPECT_TRUE(a.keyboardProtocol());
  EXPECT_TRUE(a.directColour());
  EXPECT_TRUE(a.attributesSeen());
}

// A terminal emulator library, fed the start's questions, answers them as a
// terminal would; its answers go through the key parser.
struct AnsweringTerminal {
  AnsweringTerminal() : vt(vterm_new(25, 80)) {
    vterm_set_utf8(vt, 1);
    // The library keeps the address of answers and appends through it, so the object must stay
    // where it was built.
    vterm_output_set_callback(
        vt,
        [](const char* s, std::size_t len, void* user) { static_cast<std::string*>(user)->append(s, len); },
        &answers);
    screen = vterm_obtain_screen(vt);
    // A screen from libvterm has to be reset before its first use; the 1 asks for a hard reset.
    vterm_screen_reset(screen, 1);
  }
  // Freeing the terminal frees its screen as well, so screen needs no call of its own.
  ~AnsweringTerminal() { vterm_free(vt); }
  // The output callback runs inside this call, so answers is complete as soon as it returns.
  void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  // Rows and columns count from 0 here, as libvterm counts them.
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
    return c;
  }

  VTerm* vt;
  VTermScreen* screen;
  std::string answers;
};

TEST(TerminalQueries, ATerminalWithDirectColourSaysSo) {
  AnsweringTerminal t;
  t.feed(startQueries(true));
  ASSERT_FALSE(t.answers.empty());
  KeyParser p;
  std::vector<Input> in;
  p.feed(t.answers, 0, in);
  Answers a;
  for (const Input& i : in) {
    EXPECT_NE(i.kind, Input::Kind::Key) << "an answer taken for a key";
    a.take(i);
  }
  EXPECT_TRUE(a.directColour()) << t.answers;
  EXPECT_TRUE(a.attributesSeen()) << t.answers;
  // No half-read sequence may remain, or the next key typed would be taken as part of it.
  EXPECT_TRUE(p.idle());

  // The probe leaves nothing on the screen and the colours reset.
  t.feed("x");
  // The x landing in the very first cell shows that the queries printed nothing and left the
  // cursor at home; its default foreground shows that the probe's colour was undone.
  const VTermScreenCell c = t.cell(0, 0);
  EXPECT_EQ(c.chars[0], static_cast<std::uint32_t>('x'));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  EXPECT_EQ(t.cell(0, 1).chars[0], 0u);
}

TEST(TerminalQueries, WithoutTheProbeOnlyTheProtocolAndAttributesAreAsked) {
  const std::string q = startQueries(false);
  // ESC P opens a device control string, the form in which the colour probe asks for its report.
  EXPECT_EQ(q.find("\x1bP"), std::string::npos);
  EXPECT_EQ(q, "\x1b[?u\x1b[c");
  // The attributes come last: once their answer is in, every other one is.
  EXPECT_EQ(startQueries(true).rfind("\x1b[c"), startQueries(true).size() - 3);
}

}  // namespace
}  // namespace kavrek::term
