// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/record/RecordingFile.h"

#include <algorithm>
#include <charconv>

#include "platform/Cp437.h"
#include "platform/KeyNames.h"
#include "platform/messages/Messages.h"

namespace kavrek::record {
namespace {

// Turns a Recording into text and reads it back, and tells whether one program version can replay
// what another recorded. recordingText() puts the header, the key batches, the checks and the
// ending together from small functions that can also be used alone. parseRecording() goes through
// the lines in a fixed order and stops at the first that does not fit. Both sides must agree on
// each field: keyText() is undone by parseKeys(), checkFields() by checkFieldsOf(). Two layouts
// are handled: the first dates keys by tick alone, the later one by wait and tick, with checks
// between them.
constexpr std::string_view kMagic = "kavrek recording ";

// A number as the writer writes it: digits, no sign, no leading zero (so
// that an edited "01" is no number), at most `limit`.
bool number(std::string_view s, std::int64_t limit, std::int64_t& out) {
  // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow and its result
  // needs no test. `out` is left alone on failure.
  if (s.empty() || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  std::int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  if (v > limit) return false;
  out = v;
  return true;
}

std::string lineError(std::size_t line, const std::string& what) {
  return messages::format("line %d: %s", static_cast<int>(line), what.c_str());
}

// A brace form's name (without the braces) as a key code.
bool braceKey(std::string_view name, std::string& code) {
  // keyText() writes a blank as {Space}, so that name has to be known here.
  if (name == "Space" || name == "space") {
    code = " ";
    return true;
  }
  if (keys::codeOfName(name, code)) return true;
  // The fallback form of keyText(), in decimal: "Code 0 200" gives the two bytes 0 and 200.
  if (name.substr(0, 5) != "Code ") return false;
  std::string bytes;
  std::string_view rest = name.substr(5);
  while (!rest.empty()) {
    const std::size_t sp = rest.find(' ');
    std::int64_t v = 0;
    // Two blanks in a row leave an empty piece between them, which is no number, so the name is
    // refused.
    if (!number(rest.substr(0, sp), 255, v)) return false;
    bytes += static_cast<char>(v);
    rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
  }
  // What a keyboard buffer holds from a key: one byte (never 0, which
  // begins an extended key), or 0 and a scan code (never 0).
  if ((bytes.size() == 1 && bytes[0] != '\0') ||
      (bytes.size() == 2 && bytes[0] == '\0' && bytes[1] != '\0')) {
    code = std::move(bytes);
    return true;
  }
  return false;
}

bool parseKeys(std::string_view text, std::vector<std::string>& keys, std::string& why) {
  std::size_t i = 0;
  // `i` stands at the start of a key on each pass. On failure `keys` may already hold the keys
  // before the bad one, so a caller must drop them.
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '{') {
      // Tested before the search for "}", so "{{{Esc}" is a typed brace and then Esc.
      if (i + 1 < text.size() && text[i + 1] == '{') {
        keys.emplace_back("{");
        i += 2;
        continue;
      }
      const std::size_t close = text.find('}', i);
      // The name may have 23 characters at most. Unlike in a script, a brace that does not close
      // is an error and is not typed as it stands.
      if (close == std::string_view::npos || close - i > 24) {
        why = messages::tr("a brace that is not closed");
        return false;
      }
      const std::string_view name = text.substr(i + 1, close - i - 1);
      std::string code;
      if (!braceKey(name, code)) {
        why = messages::format("no key is called {%s}", std::string(name).c_str());
        return false;
      }
      keys.push_back(std::move(code));
      i = close + 1;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      why = messages::tr("a control character (keys that type nothing go in braces)");
      return false;
    }
    if (b < 0x80) {
      keys.emplace_back(1, static_cast<char>(b));
      ++i;
      continue;
    }
    const auto [cp, len] = cp437::detail::decodeUtf8(text, i);
    const auto byte = cp < 0 ? std::nullopt : cp437::fromUnicode(static_cast<char32_t>(cp));
    // The decoded character is encoded again and must give the same bytes, which refuses a form
    // longer than needed. A result below 0x80 is refused too: such keys have their own plain or
    // brace form.
    if (cp < 0 || i + len > text.size() || cp437::utf8(static_cast<char32_t>(cp)) != text.substr(i, len) ||
        !byte || *byte < 0x80) {
      why = messages::tr("a character that is no key of the keyboard");
      return false;
    }
    // The key is the code page 437 byte, not the UTF-8 it was written in: "é" is two bytes here
    // and the one byte 0x82 as a key.
    keys.emplace_back(1, static_cast<char>(*byte));
    i += len;
  }
  // A line must bring at least one key; the later layout marks a wait without keys by "@" instead.
  if (keys.empty()) {
    why = messages::tr("a tick without keys");
    return false;
  }
  return true;
}

}  // namespace

std::string keyText(std::string_view code) {
  if (code.empty()) return "{Shift}";
  // Names come before the single bytes, so a key that has a name is written by it even if its code
  // is one byte.
  if (const std::string_view name = keys::nameOfCode(code); !name.empty())
    return "{" + std::string(name) + "}";
  if (code.size() == 1) {
    const auto b = static_cast<unsigned char>(code[0]);
    if (b == ' ') return "{Space}";
    // A single "{" would begin a name when read back.
    if (b == '{') return "{{";
    if (b > 0x20 && b < 0x7F) return std::string(code);
    // 255 shows as a no-break space: written as a number to stay visible.
    if (b >= 0x80 && b != 0xFF) return cp437::utf8(cp437::toUnicode(b));
  }
  // What is left has no name and no visible character, such as two-byte codes without a name: 0
  // and 200 become "{Code 0 200}".
  std::string out = "{Code";
  // Without the cast a byte of 0x80 or more could come out negative where char is signed, and the
  // reader takes no sign.
  for (char c : code) out += " " + std::to_string(static_cast<unsigned char>(c));
  return out + "}";
}

std::string headerText(std::string_view version, std::int64_t startTick, bool assist, int format,
                       std::string_view language) {
  // The game's own language is told by leaving the line out; parseRecording() refuses a line that
  // names it.
  const std::string languageLine = language == kGameLanguage ? "" : "\nlanguage " + std::string(language);
  return std::string(kMagic) + std::to_string(format) + "\nversion " + std::string(version) + "\nstart " +
         std::to_string(startTick) + (assist ? "\nassist" : "") + languageLine +
         (format == kFirstFormat ? "\n# ticks since the start, then the keys the game took then\n"
                                 : "\n# the wait that took keys, its tick since the start, the keys;"
                                   " = checks what was shown\n");
}

std::string batchText(const Batch& batch, int format) {
  // A batch without keys must be marked, or its line would be read as one whose keys are missing.
  // Wait 12 at tick 340 gives "@ 12 340"; with the key a it is "12 340 a".
  if (batch.keys.empty() && format != kFirstFormat)
    return "@ " + std::to_string(batch.wait) + " " + std::to_string(batch.tick) + "\n";
  std::string line = format == kFirstFormat
                         ? std::to_string(batch.tick) + " "
                         : std::to_string(batch.wait) + " " + std::to_string(batch.tick) + " ";
  for (const std::string& k : batch.keys) line += keyText(k);
  return line + "\n";
}

namespace {
std::string hex8(std::uint32_t v) {
  char buf[9];
  // Filled from the right, the lowest four bits first, and padded with zeros: 0x1A gives
  // "0000001a". The reader insists on all eight digits.
  for (int i = 7; i >= 0; --i) {
    buf[i] = "0123456789abcdef"[v & 0xF];
    v >>= 4;
  }
  buf[8] = '\0';
  return buf;
}

std::string checkFields(const Check& c) {
  return std::to_string(c.wait) + " " + std::to_string(c.tick) + " " + std::to_string(c.screen) + " " +
         hex8(c.digest);
}
}  // namespace

std::string checkText(const Check& check) {
  return "= " + checkFields(check) + "\n";
}

std::string endText(Ending ending, const Check& at) {
  // A recording without an ending gets no last line, and parseRecording() accepts that.
  if (ending == Ending::kNone) return {};
  return std::string(ending == Ending::kGone ? "gone " : "end ") + checkFields(at) + "\n";
}

// The first layout's ending, which knows only a tick.
std::string endText(Ending ending, std::int64_t tick) {
  if (ending == Ending::kNone) return {};
  return std::string(ending == Ending::kGone ? "gone " : "end ") + std::to_string(tick) + "\n";
}

std::string recordingText(const Recording& recording) {
  const int format = recording.format;
  std::string text =
      headerText(recording.version, recording.startTick, recording.assist, format, recording.language);
  // `c` only moves forward across all batches, so the checks must already be in the order of their
  // waits.
  std::size_t c = 0;
  for (std::size_t i = 0; i < recording.batches.size(); ++i) {
    // Within one wait batchesBefore decides. If this is batch 1 of wait 5, a check of wait 5 with
    // batchesBefore 1 goes before it, and one with 2 goes after it.
    const Batch& b = recording.batches[i];
    // The checks that come before these keys.
    for (; c < recording.checks.size() &&
           (recording.checks[c].wait < b.wait ||
            (recording.checks[c].wait == b.wait && recording.checks[c].batchesBefore <= i));
         ++c)
      text += checkText(recording.checks[c]);
    text += batchText(b, format);
  }
  // Checks later than the last keys still come before the ending, after which no line is read.
  for (; c < recording.checks.size(); ++c) text += checkText(recording.checks[c]);
  if (format == kFirstFormat) return text + endText(recording.ending, recording.endTick);
  return text + endText(recording.ending, recording.end);
}

namespace {

// A version as the program gives it: major.minor.patch, perhaps more after.
bool isRelease(std::string_view v) {
  for (int i = 0; i < 3; ++i) {
    std::size_t n = 0;
    while (n < v.size() && v[n] >= '0' && v[n] <= '9') ++n;
    std::int64_t part = 0;
    if (!number(v.substr(0, n), 1'000'000, part)) return false;
    v.remove_prefix(n);
    if (i < 2) {
      if (v.empty() || v[0] != '.') return false;
      v.remove_prefix(1);
    }
  }
  return v.empty() || v[0] == '-' || v[0] == '+' || v[0] == '~';
}

// The fields of a check ("W T S D"), as the writer writes them.
bool checkFieldsOf(std::string_view text, Check& out) {
  std::string_view f[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t sp = text.find(' ');
    // Only the fourth field may lack a blank after it, and it must: this refuses both too few and
    // too many fields.
    if ((sp == std::string_view::npos) != (i == 3)) return false;
    f[i] = text.substr(0, sp);
    text = i == 3 ? std::string_view{} : text.substr(sp + 1);
  }
  std::int64_t wait = 0;
  std::int64_t screen = 0;
  // The tick goes straight into `out`, so a caller must not use `out` after a failure.
  if (!number(f[0], kMaxTicks, wait) || !number(f[1], kMaxTicks, out.tick) ||
      !number(f[2], 0xFFFFFFFF, screen) || f[3].size() != 8)
    return false;
  std::uint32_t digest = 0;
  for (char c : f[3]) {
    // Lower case only, as hex8() writes it.
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) return false;
    // Eight digits of four bits fill the 32 bits exactly, so nothing is shifted out.
    digest = digest << 4 | static_cast<std::uint32_t>(v);
  }
  out.wait = static_cast<std::uint64_t>(wait);
  out.screen = static_cast<std::uint32_t>(screen);
  out.digest = digest;
  return true;
}

}  // namespace

bool parseRecording(std::string_view text, Recording& out, std::string& error) {
  // Cleared first, so nothing of an earlier recording remains. After a failure it holds what was
  // read up to the bad line.
  out = Recording{};
  if (text.size() > kMaxBytes) {
    error = messages::format("larger than any recording (%d MiB)", static_cast<int>(kMaxBytes >> 20));
    return false;
  }
  // What the next line has to be. It only moves onward: the three fixed lines, then the body, then
  // nothing more once an ending is read.
  enum { kMagicLine, kVersion, kStart, kBody, kAfterEnd } expect = kMagicLine;
  std::size_t lineNo = 0;
  std::size_t pos = 0;
  bool languageSeen = false;
  // Layout 2: the last wait and tick of any line so far (one batch a wait;
  // checks amid a wait may come before its keys).
  std::uint64_t lastWait = 0;
  std::int64_t lastTick = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    // The last line may lack its newline; `pos` then ends up past the text, which stops the loop.
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (line.size() > kMaxLine) {
      error = lineError(lineNo, messages::tr("longer than any line of a recording"));
      return false;
    }
    // Lines that end in CR LF are read too. Only one CR is taken off, and it counted towards the
    // length above.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Handled before blank lines and "#" lines are skipped, so neither may stand ahead of the
    // first line.
    if (expect == kMagicLine) {
      if (line.substr(0, kMagic.size()) != kMagic) {
        error = messages::tr("this is no recording of kavrek (it does not begin with \"kavrek recording\")");
        return false;
      }
      std::int64_t format = 0;
      if (!number(line.substr(kMagic.size()), 1'000'000, format)) {
        error = lineError(lineNo, messages::tr("no layout number after \"kavrek recording\""));
        return false;
      }
      if (format != kFormat && format != kFirstFormat) {
        error = messages::format("the recording has layout %d; this kavrek reads layouts %d and %d only",
                                 static_cast<int>(format), kFirstFormat, kFormat);
        return false;
      }
      out.format = static_cast<int>(format);
      expect = kVersion;
      continue;
    }
    // Skipped before the test for lines after the end, so blank lines and remarks may still follow
    // it.
    if (line.empty() || line[0] == '#') continue;
    const std::size_t sp = line.find(' ');
    const std::string_view word = line.substr(0, sp);
    const std::string_view rest = sp == std::string_view::npos ? std::string_view{} : line.substr(sp + 1);
    if (expect == kVersion) {
      // A version is a short word of printable characters: it is shown in
      // messages, so no control character (a stray carriage return, an
      // escape sequence) may come through. It begins with the three numbers
      // of a release (major.minor.patch).
      const bool printable =
          std::all_of(rest.begin(), rest.end(), [](char c) { return c > ' ' && c < 0x7F; });
      if (word != "version" || rest.empty() || rest.size() > 64 || !printable || !isRelease(rest)) {
        error = lineError(lineNo,
                          messages::tr("expected the version of the program that made it (\"version ...\")"));
        return false;
      }
      out.version = std::string(rest);
      expect = kStart;
      continue;
    }
    if (expect == kStart) {
      if (word != "start" || !number(rest, kTicksPerDay - 1, out.startTick)) {
        error = lineError(
            lineNo, messages::tr("expected the clock at the start (\"start\" and ticks since midnight)"));
        return false;
      }
      expect = kBody;
      continue;
    }
    if (expect == kAfterEnd) {
      error = lineError(lineNo, messages::tr("nothing may follow the end"));
      return false;
    }
    // The whole line is compared, so nothing may follow the word, not even a blank.
    if (line == "assist") {
      if (!out.batches.empty() || !out.checks.empty() || out.assist) {
        error = lineError(lineNo, messages::tr("\"assist\" belongs before the first keys, once"));
        return false;
      }
      out.assist = true;
      continue;
    }
    if (word == "language") {
      const bool tag = rest.size() >= 2 && rest.size() <= 8 &&
                       std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      if (!out.batches.empty() || languageSeen || !tag || rest == kGameLanguage) {
        error = lineError(
            lineNo, messages::tr("\"language\" and a language's tag belong before the first keys, once"));
        return false;
      }
      languageSeen = true;
      out.language = std::string(rest);
      continue;
    }
    if (out.format == kFirstFormat) {
      // Ticks may repeat but not fall: after keys at 120, another line at 120 is fine and 119 is
      // refused.
      const std::int64_t last = out.batches.empty() ? 0 : out.batches.back().tick;
      std::int64_t tick = 0;
      if (word == "end" || word == "gone") {
        if (!number(rest, kMaxTicks, tick) || tick < last) {
          error = lineError(lineNo, messages::tr("the end needs a tick, not before the last keys"));
          return false;
        }
        out.ending = word == "end" ? Ending::kEnded : Ending::kGone;
        out.endTick = tick;
        expect = kAfterEnd;
        continue;
      }
      if (!number(word, kMaxTicks, tick)) {
        error = lineError(lineNo, messages::tr("expected a tick and keys, or the end"));
        return false;
      }
      if (tick < last) {
        error = lineError(lineNo, messages::tr("the tick goes back in time"));
        return false;
      }
      // This layout does not number its waits, so the wait stays 0.
      Batch batch{0, tick, {}};
      std::string why;
      // `rest` begins after the first blank and keeps the others: "120 a b" types a, a blank and
      // b.
      if (!parseKeys(rest, batch.keys, why)) {
        error = lineError(lineNo, why);
        return false;
      }
      out.batches.push_back(std::move(batch));
      continue;
    }
    // Layout 2.
    if (word == "=" || word == "end" || word == "gone") {
      Check check;
      if (!checkFieldsOf(rest, check)) {
        error =
            lineError(lineNo, word == "=" ? messages::tr("expected a check: wait, tick, screen and digest")
                                          : messages::tr("the end needs its wait, tick, screen and digest"));
        return false;
      }
      // Equal values pass, since a check may share its wait and tick with keys or with another
      // check.
      if (check.wait < lastWait || check.tick < lastTick) {
        error = lineError(lineNo, messages::tr("the wait or the tick goes back"));
        return false;
      }
      lastWait = check.wait;
      lastTick = check.tick;
      if (word == "=") {
        // The wait alone cannot tell whether the check came before or after the keys of that wait;
        // this count can, and recordingText() goes by it.
        check.batchesBefore = out.batches.size();
        out.checks.push_back(check);
      } else {
        out.ending = word == "end" ? Ending::kEnded : Ending::kGone;
        // Filled from the check so that endTick holds the last tick in both layouts.
        out.endTick = check.tick;
        out.end = check;
        expect = kAfterEnd;
      }
      continue;
    }
    // "@ W T": a wait that took nothing ended late, at that tick.
    const bool clock = word == "@";
    const std::string_view fields = clock ? rest : line;
    const std::size_t sp1 = fields.find(' ');
    const std::string_view first = fields.substr(0, sp1);
    const std::string_view after =
        sp1 == std::string_view::npos ? std::string_view{} : fields.substr(sp1 + 1);
    // After "@" the tick runs to the end of the line, so more text there makes it no number. "12
    // 340 ab" gives wait 12, `after` "340 ab" and sp2 = 3, which leaves "ab" as the keys.
    const std::size_t sp2 = clock ? after.size() : after.find(' ');
    std::int64_t wait = 0;
    std::int64_t tick = 0;
    // Waits that have a batch count from 1, while a check may stand at wait 0.
    if (!number(first, kMaxTicks, wait) || wait == 0 || sp1 == std::string_view::npos ||
        sp2 == std::string_view::npos || !number(after.substr(0, sp2), kMaxTicks, tick)) {
      error = lineError(lineNo, messages::tr("expected a wait, a tick and keys, a check, or the end"));
      return false;
    }
    const auto w = static_cast<std::uint64_t>(wait);
    // One batch a wait, in order; the checks after a wait follow its keys.
    if (w < lastWait || (!out.batches.empty() && w <= out.batches.back().wait) || tick < lastTick) {
      error = lineError(lineNo, messages::tr("the wait or the tick goes back"));
      return false;
    }
    Batch batch{w, tick, {}};
    std::string why;
    // A "@" line keeps its empty key list, by which batchText() knows to write the mark again.
    if (!clock && !parseKeys(after.substr(sp2 + 1), batch.keys, why)) {
      error = lineError(lineNo, why);
      return false;
    }
    lastWait = w;
    lastTick = tick;
    out.batches.push_back(std::move(batch));
  }
  // No line was read at all; a wrong first line has returned with its own error.
  if (expect == kMagicLine) {
    error = messages::tr("the file is empty");
    return false;
  }
  // Ending in the body is enough: a recording that breaks off without "end" or "gone" is accepted,
  // with `ending` left as it began.
  if (expect != kBody && expect != kAfterEnd) {
    error = messages::tr("the recording ends before its start is given");
    return false;
  }
  return true;
}

bool canReplay(std::string_view recorded, std::string_view ours, std::string& error) {
  // major.minor: the same game; patch releases never change how it plays.
  auto minor = [](std::string_view v) {
    // Cuts at the second dot: "1.4.2" and "1.4.7" both become "1.4" and match, "1.5.0" does not.
    // With fewer dots the whole text is compared.
    const std::size_t a = v.find('.');
    if (a == std::string_view::npos) return v;
    const std::size_t b = v.find('.', a + 1);
    return v.substr(0, b);
  };
  if (minor(recorded) == minor(ours)) return true;
  error = messages::format(
      "the recording was made by kavrek %s, which plays differently from kavrek %s; it "
      "cannot be replayed here",
      std::string(recorded).c_str(), std::string(ours).c_str());
  return false;
}

}  // namespace kavrek::record
