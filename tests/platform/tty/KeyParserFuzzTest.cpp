// SPDX-License-Identifier: GPL-2.0-or-later
// Whatever a terminal (or a line noise) sends, the parser neither crashes nor
// lets a control byte through as a key, and never stays stuck in a sequence.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/tty/KeyParser.h"

namespace kavrek::tty {
namespace {

// Codes the keyboard buffer may receive: a printable code page 437 byte, one
// of the defined control keys, or 0 and a scan code.
bool allowedCode(const std::string& code) {
  if (code.empty()) return true;
  const auto b = static_cast<unsigned char>(code[0]);
  if (code.size() == 1) return b == 3 || b == 8 || b == 9 || b == 13 || b == 27 || (b >= 0x20 && b != 0x7F);
  return code.size() == 2 && b == 0 && code[1] != 0;
}

TEST(KeyParserFuzz, RandomBytesNeverLeakControlCodes) {
  std::mt19937 rng(20261222);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Bytes that make sequences likely, mixed with anything at all.
  const std::string alphabet =
      "\x1b\x1b\x1b[[[OO;;::0123456789~u?ABCDHFPQRSZabcd^$@<>]\\\x07PX_ \x7f\x03\x1a\r";
  const std::string pieces[] = {"\x1b[",        "\x1b[1;5", "\x1b[57441;2u", "\x1b[97;1:3u", "\x1b]",
                                "\x1bP",        "\xc3",     "\xe2\x82",      "\xf0\x9f\x98", "\xc3\xa4",
                                "\xed\xa0\x80", "\x1b[?",   "\x1b[27;5;99~", "\x1bO"};
  KeyParser parser;
  std::vector<Input> out;
  Nanos t = 0;
  long keys = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string chunk;
    for (int n = 1 + pick(12); n > 0; --n) {
      const int kind = pick(10);
      if (kind < 4) {
        chunk += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
      } else if (kind < 6) {
        chunk += pieces[pick(static_cast<int>(std::size(pieces)))];
      } else {
        chunk += static_cast<char>(pick(256));
      }
    }
    // Reads come close together, sometimes after a pause longer than the
    // Esc timeout.
    t += pick(8) == 0 ? KeyParser::kEscTimeout + pick(20) * 1'000'000 : pick(5) * 1'000'000;
    out.clear();
    if (pick(4) == 0) parser.expire(t, out);
    parser.feed(chunk, t, out);
    const Nanos deadline = parser.deadline();
    ASSERT_TRUE(deadline == kForever || (deadline > t && deadline <= t + KeyParser::kEscTimeout));
    for (const Input& in : out) {
      if (in.kind != Input::Kind::Key) continue;
      ++keys;
      ASSERT_TRUE(allowedCode(in.key.code)) << "code of length " << in.key.code.size() << ", first byte "
                                            << int(static_cast<unsigned char>(in.key.code[0]));
    }
  }
  out.clear();
  parser.expire(t + KeyParser::kEscTimeout, out);
  EXPECT_TRUE(parser.idle());
  EXPECT_GT(keys, 10000);  // the noise did reach the key paths
}

}  // namespace
}  // namespace kavrek::tty
