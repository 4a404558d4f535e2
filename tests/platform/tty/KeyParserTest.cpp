// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes terminals send for keys, and the PC key codes they must become.
#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "platform/tty/KeyParser.h"

namespace kavrek::tty {
namespace {

// Nanos counts nanoseconds, so test times are written as multiples of this: 150 * kMs is
// 150'000'000.
constexpr Nanos kMs = 1'000'000;

// The bracketed markers stand in expected lists beside real key codes. They cannot be mistaken for
// typed text, because a typed "<" arrives as an entry of its own.
const std::string kSuspend = "<suspend>";
const std::string kNoCode = "<key-down>";  // a key went down that puts nothing in the buffer

// Flattens one parser event to a string, so that a single expected list can mix key codes, flags
// and reports in their order of arrival. A key with an empty code still yields an entry, which
// lets the tables tell a silent key-down from no event at all.
std::string describe(const Input& in) {
  switch (in.kind) {
    case Input::Kind::Key: return in.key.code.empty() ? kNoCode : in.key.code;
    case Input::Kind::Suspend: return kSuspend;
    case Input::Kind::KeyboardFlags: return "<flags " + std::to_string(in.value) + ">";
    case Input::Kind::DeviceAttributes: return "<attributes>";
    case Input::Kind::StatusReport: return "<report " + in.text + ">";
  }
  // Reached only by a kind the switch does not list. No table expects "?", so such an event fails
  // its case instead of vanishing.
  return "?";
}

// Feeds the pieces 1 ms apart, then lets any pending Esc time out.
std::vector<std::string> parse(std::initializer_list<std::string_view> pieces) {
  // A new parser for each call keeps one case's unfinished bytes out of the next.
  KeyParser p;
  std::vector<Input> out;
  Nanos t = 0;
  for (std::string_view piece : pieces) {
    p.feed(piece, t, out);
    t += kMs;
  }
  // t is already 1 ms past the last feed, so this lies beyond any deadline that feed could have
  // set. With two pieces fed at 0 and 1 ms, t ends at 2 ms and the timeout is added to that.
  p.expire(t + KeyParser::kEscTimeout, out);
  // Every table row must leave no sequence open, even those that yield nothing. It is EXPECT
  // because gtest's ASSERT macros need a function returning void.
  EXPECT_TRUE(p.idle());
  std::vector<std::string> codes;
  for (const Input& in : out) codes.push_back(describe(in));
  return codes;
}

// Makes codes readable in failure messages and keeps their boundaries: "a" then "b" gives [a][b],
// while one code "ab" gives [ab]. Bytes outside 0x20 to 0x7E appear as a backslash and their
// decimal value, so Ctrl+C is [\3].
std::string printable(const std::vector<std::string>& codes) {
  std::string s;
  for (const std::string& c : codes) {
    s += '[';
    // Taken as unsigned, or bytes from 128 up could print as negative numbers where char is
    // signed.
    for (unsigned char ch : c) {
      if (ch >= 0x20 && ch < 0x7F) {
        s += static_cast<char>(ch);
      } else {
        s += "\\" + std::to_string(ch);
      }
    }
    s += ']';
  }
  return s;
}

// One table row: the bytes sent and the complete list of results, in order. An empty list means
// that nothing at all may come out.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> codes;
};

// The buffer code for one code page 437 byte, given by number because the source text is UTF-8:
// typed ä must arrive as the single byte 132.
std::string cp(int byte) {
  return std::string(1, static_cast<char>(byte));
}

const std::vector<Case>& legacyCases() {
  // Static, so the references and addresses taken by the tests stay valid. A literal is split
  // after an escape such as \xc3 when a hex digit follows, since "\xc3a" would be read as one
  // escape.
  static const std::vector<Case> cases = {
      {"letters as typed", "aA1 ", {"a", "A", "1", " "}},
      {"Enter", "\r", {keys::kEnter}},
      {"line feed as Enter", "\n", {keys::kEnter}},
      {"Backspace 127", "\x7f", {keys::kBackspace}},
      {"Backspace 8", "\b", {keys::kBackspace}},
      {"Tab", "\t", {keys::kTab}},
      {"Ctrl+C", "\x03", {keys::kCtrlC}},
      {"Ctrl+Z", "\x1a", {kSuspend}},
      {"other Ctrl keys buffer nothing", "\x01\x02\x1c", {kNoCode, kNoCode, kNoCode}},
      {"lone Esc", "\x1b", {keys::kEsc}},
      {"Esc twice", "\x1b\x1b", {keys::kEsc, keys::kEsc}},
      {"Up", "\x1b[A", {keys::kUp}},
      {"Down", "\x1b[B", {keys::kDown}},
      {"Right", "\x1b[C", {keys::kRight}},
      {"Left", "\x1b[D", {keys::kLeft}},
      {"cursor keys in application mode",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"Home and End", "\x1b[H\x1b[F\x1bOH\x1bOF", {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {"Home and End, VT forms",
       "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {"editing block",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {keys::kIns, keys::kDel, keys::kPageUp, keys::kPageDown}},
      {"F1-F4",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {keys::function(1), keys::function(2), keys::function(3), keys::function(4)}},
      {"F1-F4, VT forms",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
       {keys::function(1), keys::function(2), keys::function(3), keys::function(4)}},
      {"F5-F12",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {keys::function(5), keys::function(6), keys::function(7), keys::function(8), keys::function(9),
        keys::function(10), keys::function(11), keys::function(12)}},
      {"Linux console F1-F5", "\x1b[[A\x1b[[E", {keys::function(1), keys::function(5)}},
      {"Ctrl+Left, Ctrl+Right", "\x1b[1;5D\x1b[1;5C", {keys::kCtrlLeft, keys::kCtrlRight}},
      {"Ctrl+Home, Ctrl+End", "\x1b[1;5H\x1b[1;5F", {keys::kCtrlHome, keys::kCtrlEnd}},
      {"Ctrl+arrows, rxvt forms",
       "\x1bOd\x1bOc\x1b[7^\x1b[8^",
       {keys::kCtrlLeft, keys::kCtrlRight, keys::kCtrlHome, keys::kCtrlEnd}},
      {"Shift+Up is Up", "\x1b[1;2A", {keys::kUp}},
      {"Shift+Tab", "\x1b[Z", {keys::kShiftTab}},
      {"Shift+F1", "\x1b[1;2P", {keys::extended(84)}},
      {"Alt+letter", "\x1bx", {keys::extended(45)}},
      {"umlauts typed in UTF-8", "äöüßÄÖÜ", {cp(132), cp(148), cp(129), cp(225), cp(142), cp(153), cp(154)}},
      {"a character code page 437 lacks", "€", {kNoCode}},
      {"a character that would be a control code", "☺⌂", {kNoCode, kNoCode}},
      {"UTF-8 cut short",
       "\xc3"
       "a",
       {"a"}},
      {"stray continuation byte",
       "\x80"
       "b",
       {"b"}},
      {"overlong encoding", "\xc0\xaf\xe0\x80\xaf", {}},
      {"surrogate", "\xed\xa0\x80", {}},
      {"beyond Unicode", "\xf5\x80\x80\x80\xf4\x90\x80\x80", {}},
      {"sequence broken by Ctrl+C", "\x1b[1;5\x03", {keys::kCtrlC}},
      {"sequence broken by a new one", "\x1b[1\x1b[A", {keys::kUp}},
      {"unknown final byte", "\x1b[5x", {}},
      {"unknown tilde number", "\x1b[99~z", {"z"}},
      {"overlong parameters", "\x1b[" + std::string(200, '1') + "A", {}},
      {"focus reports", "\x1b[I\x1b[O", {}},
      {"mouse report", "\x1b[<0;10;5M", {}},
      {"colour answer", "\x1b]11;rgb:0000/0000/0000\x07q", {"q"}},
      {"status report ended by ST", "\x1bP1$r0m\x1b\\q", {"<report 1$r0m>", "q"}},
      {"status report ended by BEL", "\x1bP0$r\x07q", {"<report 0$r>", "q"}},
      {"status report broken by Ctrl+C", "\x1bP1$r0;38\x03q", {keys::kCtrlC, "q"}},
      {"report between keys", "a\x1bP1$r0;38:2::1:2:3m\x1b\\b", {"a", "<report 1$r0;38:2::1:2:3m>", "b"}},
      {"device attributes", "\x1b[?62;22c", {"<attributes>"}},
      {"keyboard flags", "\x1b[?31u", {"<flags 31>"}},
  };
  return cases;
}

const std::vector<Case>& protocolCases() {
  // The second parameter is one plus a sum of modifier bits: Shift 1, Alt 2, Ctrl 4, Caps Lock 64.
  // So 66 is 1 + 1 + 64, Shift with Caps Lock, and the two cancel to give "a". A number after its
  // colon is the event: 1 press, 2 repeat, 3 release. Releases must yield nothing, or each key
  // would count twice.
  static const std::vector<Case> cases = {
      {"plain letter", "\x1b[97u", {"a"}},
      {"Shift+letter", "\x1b[97;2u", {"A"}},
      {"Shift+letter with shifted key", "\x1b[97:65;2u", {"A"}},
      {"Caps Lock on", "\x1b[97;65u", {"A"}},
      {"Shift with Caps Lock", "\x1b[97;66u", {"a"}},
      {"text from the layout wins", "\x1b[55:47;2;47u", {"/"}},
      {"AltGr text", "\x1b[113;1;64u", {"@"}},
      {"umlaut", "\x1b[228u", {cp(132)}},
      {"Shift+umlaut", "\x1b[228;2u", {cp(142)}},
      {"sharp s", "\x1b[223u", {cp(225)}},
      {"repeat is a key-down", "\x1b[97;1:2u", {"a"}},
      {"release ignored", "\x1b[97;1:3u", {}},
      {"Shift alone", "\x1b[57441;2u", {kNoCode}},
      {"Shift released", "\x1b[57441;1:3u", {}},
      {"Ctrl, Alt, right Shift alone",
       "\x1b[57442;5u\x1b[57443;3u\x1b[57447;2u",
       {kNoCode, kNoCode, kNoCode}},
      {"Caps Lock alone", "\x1b[57358;65u", {kNoCode}},
      {"Shift, letter, releases", "\x1b[57441;2u\x1b[97;2u\x1b[97;2:3u\x1b[57441;1:3u", {kNoCode, "A"}},
      {"Ctrl+C", "\x1b[99;5u", {keys::kCtrlC}},
      {"Ctrl+C released", "\x1b[99;5:3u", {}},
      {"Ctrl+Z", "\x1b[122;5u", {kSuspend}},
      {"other Ctrl+letter", "\x1b[97;5u", {kNoCode}},
      {"Enter, Tab, Backspace, Esc",
       "\x1b[13u\x1b[9u\x1b[127u\x1b[27u",
       {keys::kEnter, keys::kTab, keys::kBackspace, keys::kEsc}},
      {"Shift+Tab", "\x1b[9;2u", {keys::kShiftTab}},
      {"Alt+letter", "\x1b[120;3u", {keys::extended(45)}},
      {"Up press, repeat, release", "\x1b[A\x1b[1;1:2A\x1b[1;1:3A", {keys::kUp, keys::kUp}},
      {"Ctrl+Left", "\x1b[1;5:1D", {keys::kCtrlLeft}},
      {"Ctrl+End", "\x1b[1;5F", {keys::kCtrlEnd}},
      {"Del press and release", "\x1b[3~\x1b[3;1:3~", {keys::kDel}},
      {"F3", "\x1b[13~", {keys::function(3)}},
      {"F12 repeat", "\x1b[24;1:2~", {keys::function(12)}},
      {"keypad digit, Enter, arrow", "\x1b[57399u\x1b[57414u\x1b[57417u", {"0", keys::kEnter, keys::kLeft}},
      {"F13", "\x1b[57376u", {kNoCode}},
      {"another protocol's Ctrl+C", "\x1b[27;5;99~", {keys::kCtrlC}},
      {"no key code", "\x1b[u", {}},
  };
  return cases;
}

void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the printable forms, so a mismatch shows the codes legibly, control bytes included.
    EXPECT_EQ(printable(parse({c.bytes})), printable(c.codes));
  }
}

TEST(KeyParser, LegacyBytesGiveKeyCodes) {
  checkCases(legacyCases());
}

TEST(KeyParser, KeyboardProtocolGivesKeyCodes) {
  checkCases(protocolCases());
}

// However the bytes are split between reads, the keys come out the same.
TEST(KeyParser, SequencesCutAcrossReads) {
  for (const auto* cases : {&legacyCases(), &protocolCases()}) {
    for (const Case& c : *cases) {
      SCOPED_TRACE(c.name);
      const std::string want = printable(c.codes);
      // Both pieces are non-empty at every cut: "\x1b[A" is cut at 1 and 2, and a one-byte case
      // skips this loop. The cut at 1 leaves a bare Esc waiting 1 ms, which must not turn it into
      // a key.
      for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
        const std::string_view b = c.bytes;
        EXPECT_EQ(printable(parse({b.substr(0, cut), b.substr(cut)})), want) << "cut at " << cut;
      }
      std::vector<std::string_view> bytes;
      for (std::size_t i = 0; i < c.bytes.size(); ++i)
        bytes.push_back(std::string_view(c.bytes).substr(i, 1));
      KeyParser p;
      std::vector<Input> out;
      // Byte i arrives at i ms. The longest row has 203 bytes and ends at 202 ms, far past one Esc
      // timeout in total, and passes only because the wait counts from the latest byte.
      for (std::size_t i = 0; i < bytes.size(); ++i) p.feed(bytes[i], static_cast<Nanos>(i) * kMs, out);
      p.expire(kSecond, out);
      std::vector<std::string> codes;
      for (const Input& in : out) codes.push_back(describe(in));
      EXPECT_EQ(printable(codes), want) << "byte by byte";
    }
  }
}

// A bare Esc byte may be the key or the start of a sequence, so feed holds it back and deadline()
// tells the caller when to call expire.
TEST(KeyParser, LoneEscWaitsForItsTimeout) {
  KeyParser p;
  std::vector<Input> out;
  p.feed("\x1b", 100 * kMs, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(p.deadline(), 150 * kMs);
  p.expire(149 * kMs, out);
  EXPECT_TRUE(out.empty());
  // The deadline itself counts as expired: 149 ms yields nothing, 150 ms yields the key.
  p.expire(150 * kMs, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.code, keys::kEsc);
  // kForever means that nothing is pending and the caller needs no timer.
  EXPECT_EQ(p.deadline(), kForever);
}

// B comes 60 ms after the Esc, beyond a single timeout. The sequence survives because "[" at 30 ms
// restarts the wait.
TEST(KeyParser, SequenceCompletedWithinTheTimeout) {
  KeyParser p;
  std::vector<Input> out;
  p.feed("\x1b", 0, out);
  p.feed("[", 30 * kMs, out);
  p.feed("B", 60 * kMs, out);  // each byte within 50 ms of the one before
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.code, keys::kDown);
}

// No expire is called here: feed must itself notice that the deadline passed before it takes the
// new bytes. Otherwise a late read would join the old Esc and come out as Up.
TEST(KeyParser, BytesAfterTheTimeoutAreTypedKeys) {
  KeyParser p;
  std::vector<Input> out;
  p.feed("\x1b", 0, out);
  p.feed("[A", 60 * kMs, out);  // the Esc was a key of its own
  std::vector<std::string> codes;
  for (const Input& in : out) codes.push_back(describe(in));
  EXPECT_EQ(printable(codes), printable({keys::kEsc, "[", "A"}));
}

// Unlike a bare Esc, a sequence already begun stands for no key, so its bytes go without any
// output.
TEST(KeyParser, CutSequenceIsDroppedAtTheTimeout) {
  KeyParser p;
  std::vector<Input> out;
  p.feed("\x1b[1;", 0, out);
  p.expire(KeyParser::kEscTimeout, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(p.idle());
  // Fed at the very instant of the expiry. Were the sequence still open, x would be taken as its
  // final byte and lost.
  p.feed("x", KeyParser::kEscTimeout, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.code, "x");
}

}  // namespace
}  // namespace kavrek::tty
