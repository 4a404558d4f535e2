// SPDX-License-Identifier: GPL-2.0-or-later
// The recording's text: every key code the keyboard buffer can hold is
// written so that it reads back as the same code, and every way a file can
// break a rule is refused with the line it is on.
#include <gtest/gtest.h>

#include <string>

#include "platform/KeyCodes.h"
#include "platform/record/RecordingFile.h"

namespace kavrek::record {
namespace {

// Checks the text form of a recording from both sides: recordings built in memory are written and
// parsed back to an equal value, and texts written out by hand are parsed or refused. Both layouts
// are covered; the second adds waits and checks to the ticks and keys of the first. Broken texts
// are matched against a piece of the reason they are refused with, mostly including the line
// number. The last test is about versions alone: which recorded version may be replayed by which
// running one.
struct KeyCase {
  std::string code;
  std::string text;
};

TEST(RecordingKeys, EveryCodeIsWrittenReadablyAndReadsBackTheSame) {
  // A printable character stands for itself, apart from the opening brace, which is doubled, and
  // the space, which is named. The empty code is Shift. Bytes are code page 437 and the text is
  // UTF-8, so 0x84 becomes ä. Codes without a name are written as decimal bytes, taken as
  // unsigned: 0x8B is 139, not a negative number.
  const KeyCase cases[] = {
      {"a", "a"},
      {"}", "}"},
      {"{", "{{"},
      {" ", "{Space}"},
      {"", "{Shift}"},
      {keys::kEnter, "{Enter}"},
      {keys::kEsc, "{Esc}"},
      {keys::kBackspace, "{Backspace}"},
      {keys::kCtrlC, "{Ctrl+C}"},
      {keys::kUp, "{Up}"},
      {keys::kShiftTab, "{Shift+Tab}"},
      {keys::kCtrlBreak, "{Break}"},
      {keys::function(11), "{F11}"},
      {std::string(1, '\x84'), "ä"},
      {std::string(1, '\xe1'), "ß"},
      {std::string(1, '\xff'), "{Code 255}"},  // shows as a no-break space
      {std::string(1, '\x01'), "{Code 1}"},
      {std::string(1, '\x7f'), "{Code 127}"},
      {keys::extended(0x1E), "{Code 0 30}"},  // Alt+A
      {keys::extended(static_cast<char>(0x8B)), "{Code 0 139}"},
  };
  Recording rec;
  rec.version = "1.0.0";
  rec.startTick = 786520;
  for (const KeyCase& c : cases) {
    EXPECT_EQ(keyText(c.code), c.text);
    // Wait 1, tick 7, one key: a code that fails here fails on its own, before the codes are mixed
    // below.
    Batch one{1, 7, {c.code}};
    rec.batches = {one};
    Recording back;
    std::string error;
    // Stops at the first text that does not parse, since comparing `back` would then say nothing.
    ASSERT_TRUE(parseRecording(recordingText(rec), back, error)) << c.text << ": " << error;
    EXPECT_EQ(back, rec) << c.text;
  }
  // All of them in one batch, as a paste would come.
  rec.batches = {Batch{4, 3, {}}};
  // Keys are written with nothing between them, as a space would itself be a key. The third and
  // fourth codes therefore meet as "{{{Space}", which must read as a literal brace followed by the
  // named key.
  for (const KeyCase& c : cases) rec.batches[0].keys.push_back(c.code);
  // Checks are in order of wait and tick, and may share both with the batch, here 4 and 3. The
  // digests 0 and 0xffffffff are the two ends of what eight hex digits can hold.
  rec.checks = {Check{0, 0, 1, 0x5d0c2a91, 0}, Check{4, 3, 2, 0, 0}, Check{4, 3, 2, 7, 1},
                Check{4, 5, 3, 0xffffffff, 1}};
  rec.ending = Ending::kGone;
  // The end's line has one tick, so this and the tick in `rec.end` below must agree for the
  // recording to compare equal after reading.
  rec.endTick = 9;
  // Wait 6 and tick 9 lie after the last batch and the last check; an end that went back would be
  // refused. The digest begins with zeros, which must be written, as seven digits are not
  // accepted.
  rec.end = Check{6, 9, 3, 0x00a0b0c0};
  rec.assist = true;
  Recording back;
  std::string error;
  ASSERT_TRUE(parseRecording(recordingText(rec), back, error)) << error;
  EXPECT_EQ(back, rec);
  // A game in English says so; one in German says nothing, as ever.
  EXPECT_EQ(recordingText(rec).find("language"), std::string::npos);
  rec.language = "en";
  // Also fixes the order of the two header lines, assist before language.
  EXPECT_NE(recordingText(rec).find("\nassist\nlanguage en\n"), std::string::npos) << recordingText(rec);
  // `back` still holds the previous reading, so parsing must replace its contents; batches added
  // to the old ones would make the comparison fail.
  ASSERT_TRUE(parseRecording(recordingText(rec), back, error)) << error;
  EXPECT_EQ(back, rec);
  // The first layout reads and writes back as it was.
  rec.format = kFirstFormat;
  // The first layout has no place for checks, waits or the end's screen and digest. They are
  // emptied here because anything left in them would be lost in writing and make the comparison
  // below fail. The end's tick stays, as that layout does write it.
  rec.checks.clear();
  rec.batches[0].wait = 0;
  rec.end = {};
  ASSERT_TRUE(parseRecording(recordingText(rec), back, error)) << error;
  EXPECT_EQ(back, rec);
  // 19 is the length of the first line with its newline.
  EXPECT_EQ(recordingText(rec).substr(0, 19), "kavrek recording 1\n");
}

TEST(RecordingText, HandWrittenFilesRead) {
  // Gathers what the parser tolerates: a carriage return before the newline, a comment line, a
  // blank line, key names in any case, and a last line without a newline.
  const std::string text =
      "kavrek recording 1\r\n"
      "# made by hand\n"
      "version 1.0.2\n"
      "start 12\n"
      "assist\n"
      "language en\n"
      "\n"
      "0 {enter}\n"
      "5 1 2{ENTER}\n"
      "5 {Shift}\n"
      "end 40";
  Recording rec;
  std::string error;
  ASSERT_TRUE(parseRecording(text, rec, error)) << error;
  EXPECT_EQ(rec.version, "1.0.2");
  EXPECT_EQ(rec.startTick, 12);
  EXPECT_TRUE(rec.assist);
  EXPECT_EQ(rec.language, "en");
  // Two lines with the same tick stay two batches, they are not merged. The count is asserted
  // because the batches are indexed next.
  ASSERT_EQ(rec.batches.size(), 3u);
  // The first space ends the tick and the second is a key, so "5 1 2{ENTER}" gives four keys. The
  // wait is 0, as this layout has none.
  EXPECT_EQ(rec.batches[1], (Batch{0, 5, {"1", " ", "2", keys::kEnter}}));
  EXPECT_EQ(rec.batches[2], (Batch{0, 5, {""}}));
  EXPECT_EQ(rec.ending, Ending::kEnded);
  EXPECT_EQ(rec.endTick, 40);
}

// `says` need only occur somewhere in the reason, so a row can give just its telling part.
struct BadCase {
  std::string text;
  std::string says;
};

TEST(RecordingText, EveryBrokenFileIsRefusedWithItsLine) {
  const std::string head = "kavrek recording 1\nversion 1.0.0\nstart 100\n";
  const std::string head2 = "kavrek recording 2\nversion 1.0.0\nstart 100\n";
  // Some rows sit right beside a text that is accepted. One carriage return at a line's end is
  // dropped, but a second counts as part of the version. Tick 5 may come twice in layout 1, while
  // the same wait and tick twice is refused in layout 2. A keys line there cannot have wait 0,
  // though a check can. Numbers take no leading zeros, and digests no capital letters.
  const BadCase cases[] = {
      {"", "empty"},
      {"3\n1\n", "no recording of kavrek"},
      {"kavrek recording one\n", "line 1: no layout number"},
      {"kavrek recording 3\nversion 1.0.0\n", "layout 3; this kavrek reads layouts 1 and 2"},
      {"kavrek recording 01\nversion 1.0.0\n", "line 1: no layout number"},
      {"kavrek recording 1\nversion 1.0\nstart 5\n", "line 2: expected the version"},
      {"kavrek recording 1\nversion 1.0.0\nstart 1573040\n", "line 3: expected the clock"},
      {"kavrek recording 1\nversion 1.0.0\nstart 007\n", "line 3: expected the clock"},
      {"kavrek recording 1\nstart 5\n", "line 2: expected the version"},
      // A version shows in messages: no control character gets through.
      {"kavrek recording 1\nversion 1.0.0\r\r\n", "line 2: expected the version"},
      {"kavrek recording 1\nversion 1.0\x1b[2J\n", "line 2: expected the version"},
      {"kavrek recording 1\nversion 1.0.0\n", "ends before its start"},
      {"kavrek recording 1\nversion 1.0.0\nstart noon\n", "line 3: expected the clock"},
      {"kavrek recording 1\nversion 1.0.0\nstart 99999999\n", "line 3: expected the clock"},
      {head + "5 a\n4 b\n", "line 5: the tick goes back"},
      {head + "5\n", "line 4: a tick without keys"},
      {head + "5 \n", "line 4: a tick without keys"},
      {head + "-1 a\n", "line 4: expected a tick"},
      {head + "1x a\n", "line 4: expected a tick"},
      {head + "99999999999999999999 a\n", "line 4: expected a tick"},
      {head + "5 {Foo}\n", "line 4: no key is called {Foo}"},
      {head + "5 {Code 1 2}\n", "line 4: no key is called {Code 1 2}"},
      {head + "5 {Code 300}\n", "line 4: no key is called"},
      // No key gives a lone 0 (it begins an extended key), nor scan code 0.
      {head + "5 {Code 0}\n", "line 4: no key is called {Code 0}"},
      {head + "5 {Code 0 0}\n", "line 4: no key is called {Code 0 0}"},
      {head + "5 \xc0\x8a\n", "line 4: a character that is no key"},  // an overlong Enter
      {head + "5 \xc3\x24\n", "line 4: a character that is no key"},  // a broken ä before a $
      {head + "5 {Enter\n", "line 4: a brace that is not closed"},
      {head + "5 a\tb\n", "line 4: a control character"},
      {head + "5 \xc3\n", "line 4: a character that is no key"},
      {head + "5 \xc3\x28\n", "line 4: a character that is no key"},
      {head + "5 \xe2\x82\xac\n", "line 4: a character that is no key"},  // the euro sign
      {head + "5 \xc0\xa0\n", "line 4: a character that is no key"},      // an overlong space
      {head + "end 5\n6 a\n", "line 5: nothing may follow the end"},
      {head + "5 a\nassist\n", "line 5: \"assist\" belongs before the first keys"},
      {head + "assist\nassist\n", "line 5: \"assist\" belongs before the first keys"},
      {head + "5 a\nlanguage en\n", "line 5: \"language\" and a language's tag belong before the first keys"},
      {head + "language en\nlanguage en\n", "line 5: \"language\" and a language's tag belong"},
      {head + "language\n", "line 4: \"language\" and a language's tag belong"},
      {head + "language EN\n", "line 4: \"language\" and a language's tag belong"},
      {head + "language en\x1b[2J\n", "line 4: \"language\" and a language's tag belong"},
      // German is the game's own language, never named.
      {head + "language de\n", "line 4: \"language\" and a language's tag belong"},
      {head + "7 a\nend 5\n", "line 5: the end needs a tick"},
      {head + "gone\n", "line 4: the end needs a tick"},
      {head + "5 " + std::string(kMaxLine, 'a') + "\n", "line 4: longer than any line"},
      {head + std::string(kMaxBytes, '#'), "larger than any recording"},
      // Layout 2: each wait's keys once, in order, before the checks after it.
      {head2 + "3 5 a\n3 5 a\n", "line 5: the wait or the tick goes back"},
      {head2 + "3 5 a\n2 5 a\n", "line 5: the wait or the tick goes back"},
      {head2 + "3 5 a\n4 4 a\n", "line 5: the wait or the tick goes back"},
      {head2 + "= 4 5 1 00000000\n3 5 a\n", "line 5: the wait or the tick goes back"},
      {head2 + "3 5 a\n= 2 5 1 00000000\n", "line 5: the wait or the tick goes back"},
      {head2 + "0 5 a\n", "line 4: expected a wait, a tick and keys"},
      {head2 + "5 a\n", "line 4: expected a wait, a tick and keys"},
      {head2 + "05 5 a\n", "line 4: expected a wait, a tick and keys"},
      {head2 + "= 3 5 1 0000000\n", "line 4: expected a check"},
      {head2 + "= 3 5 1 0000000G\n", "line 4: expected a check"},
      {head2 + "= 3 5 1 ABCDEF01\n", "line 4: expected a check"},
      {head2 + "= 3 5 00000000\n", "line 4: expected a check"},
      {head2 + "= 3 5 1 00000000 9\n", "line 4: expected a check"},
      {head2 + "end 40\n", "line 4: the end needs its wait, tick, screen and digest"},
      {head2 + "3 5 a\nend 2 9 1 00000000\n", "line 5: the wait or the tick goes back"},
      {head2 + "3 5 a\ngone 3 4 1 00000000\n", "line 5: the wait or the tick goes back"},
      {head2 + "end 3 5 1 00000000\n= 3 5 1 00000000\n", "line 5: nothing may follow the end"},
  };
  for (const BadCase& c : cases) {
    Recording rec;
    std::string error;
    // Does not stop the loop, so one run shows all rows that fail.
    EXPECT_FALSE(parseRecording(c.text, rec, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos)
        << "\"" << error << "\" does not say \"" << c.says << "\"";
  }
}

TEST(RecordingText, ReplaysOnlyWhatThisVersionPlaysAlike) {
  // The first two numbers must match and the third is ignored: 1.0.3 plays on 1.0.0, 1.1.0 does
  // not. "1.0" passes here although a recording's version line needs three numbers. 1.00.0 is
  // refused even though 00 and 0 are the same number, and 10.0.0 must not pass for beginning with
  // a 1.
  const struct {
    const char* recorded;
    const char* ours;
    bool ok;
  } cases[] = {
      {"1.0.0", "1.0.0", true},   {"1.0.3", "1.0.0", true},     {"1.1.0", "1.0.0", false},
      {"2.0.0", "1.0.0", false},  {"1.0", "1.0.5", true},       {"10.0.0", "1.0.0", false},
      {"1.00.0", "1.0.0", false}, {"nonsense", "1.0.0", false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(canReplay(c.recorded, c.ours, error), c.ok) << c.recorded << " on " << c.ours;
    if (!c.ok) {
      // A refusal has to name the recorded version just as it was given, even when that is no
      // version at all, as with "nonsense".
      EXPECT_NE(error.find(std::string("kavrek ") + c.recorded), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace kavrek::record
