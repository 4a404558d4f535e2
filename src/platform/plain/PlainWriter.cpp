// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/plain/PlainWriter.h"

#include <algorithm>
#include <cstdint>

#include "platform/Cp437.h"

namespace kavrek::plain {
namespace {

constexpr int kCols = Screen::kCols;

std::string trimmedRow(const Screen& screen, int row) {
  std::string text = screen.rowText(row);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// A character that reads as text: not a blank and not one of the shades,
// box-drawing and block characters the pictures are made of.
bool textual(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  return b != ' ' && b != 0 && !(b >= 176 && b <= 223);
}

// Where the cursor stands, as an offset into the screen's 2000 cells; the
// pending wrap after column 80 is the start of the next row.
int cursorOffset(const Screen& s) {
  return (s.cursorRow - 1) * kCols + std::clamp(s.cursorCol, 1, kCols + 1) - 1;
}

std::string cells(const Screen& s, int from, int to) {
  std::string out;
  for (int i = std::max(from, 0); i < std::min(to, Screen::kRows * kCols); ++i) {
    out += static_cast<char>(s.cells[static_cast<std::size_t>(i)].ch);
  }
  return out;
}

// The row now says nothing it did not say before: its text was erased, or
// cut down to a part of it (a highlight taken off an item).
bool onlyTakenAway(const std::string& was, const std::string& is) {
  const auto start = is.find_first_not_of(' ');
  if (start == std::string::npos) return true;
  return was.find(std::string_view(is).substr(start)) != std::string::npos;
}

}  // namespace

std::string rowUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == ' ' || b == 0) {
      out += ' ';
    } else if (b < 128 && b >= 32 && b != 127) {
      out += c;
    } else {
      out += cp437::utf8(cp437::toUnicode(b));
    }
  }
  return out;
}

void PlainWriter::frame(const Screen& screen, Nanos now, Nanos deadline, std::string& out) {
  Rows rows;
  for (int r = 0; r < kRows; ++r) rows[static_cast<std::size_t>(r)] = trimmedRow(screen, r + 1);
  const bool keyWait = deadline == kForever;

  // A prompt: the game waits for a key with the cursor shown after text.
  int promptRow = -1;
  if (keyWait && screen.cursorVisible) {
    const std::string before =
        screen.rowText(screen.cursorRow)
            .substr(0, static_cast<std::size_t>(std::clamp(screen.cursorCol, 1, 81) - 1));
    if (before.find_first_not_of(std::string(" \0", 2)) != std::string::npos)
      promptRow = screen.cursorRow - 1;
  }

  if (keyWait && continueTyping(screen, rows, out)) return;
  if (open_) lineStart(out);  // the typed line is over

  if (started_) scrollIfShifted(rows);
  const bool fresh = !started_ || isNewScreen(rows);
  if (fresh) {
    if (started_) flushHeld(now, true, out);
    printScreen(rows, promptRow, now, out);
    started_ = true;
  } else {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r] == latest_[r]) continue;
      running_[r] = now - changed_[r] < options_.steady;
      changed_[r] = now;
    }
    printChanges(rows, promptRow, keyWait, now, out);
  }
  latest_ = rows;

  if (promptRow >= 0) {
    openPrompt(screen, now, out);
  } else if (keyWait && options_.cues && !cueGiven_) {
    line(kKeyCue, out);
    cueGiven_ = true;
  }
}

bool PlainWriter::continueTyping(const Screen& screen, const Rows& rows, std::string& out) {
  if (!open_ || !screen.cursorVisible) return false;
  const int cursor = cursorOffset(screen);
  if (cursor < typeStart_) return false;
  const int firstRow = promptRow_;
  // The typed text goes on into the next row only when it fills its row.
  int lastRow = firstRow;
  while (lastRow + 1 < kRows && cursor >= (lastRow + 1) * kCols && screen.at(lastRow + 1, kCols).ch != ' ' &&
         screen.at(lastRow + 1, kCols).ch != 0)
    ++lastRow;
  if (cursor > (lastRow + 1) * kCols) return false;
  // The prompt still stands before the typing, and nothing else changed.
  if (cells(screen, firstRow * kCols, typeStart_) != prompt_) return false;
  for (int r = 0; r < kRows; ++r) {
    if ((r < firstRow || r > lastRow) &&
        rows[static_cast<std::size_t>(r)] != latest_[static_cast<std::size_t>(r)])
      return false;
  }

  std::string typed = cells(screen, typeStart_, (lastRow + 1) * kCols);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\0')) typed.pop_back();
  // Blanks typed at the end show only by where the cursor stands.
  if (static_cast<int>(typed.size()) < cursor - typeStart_)
    typed.resize(static_cast<std::size_t>(cursor - typeStart_), ' ');

  if (typed != echoed_) {
    if (typed.compare(0, echoed_.size(), echoed_) == 0) {
      put(rowUtf8(std::string_view(typed).substr(echoed_.size())), out);
    } else {
      std::size_t same = 0;
      while (same < typed.size() && same < echoed_.size() && typed[same] == echoed_[same]) ++same;
      const std::string removed = echoed_.substr(same);
      const bool blanks = removed.find_first_not_of(' ') == std::string::npos;
      put("[gelöscht: " + (blanks ? std::string("Leerzeichen") : rowUtf8(removed)) + "]", out);
      put(rowUtf8(std::string_view(typed).substr(same)), out);
    }
    echoed_ = typed;
  }
  for (int r = firstRow; r <= lastRow; ++r) {
    latest_[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r)];
    shown_[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r)];
  }
  return true;
}

void PlainWriter::scrollIfShifted(const Rows& rows) {
  if (rows == latest_) return;
  constexpr int kWindow = 24;  // rows 1-24 scroll; row 25 stays
  for (int k = 1; k < kWindow; ++k) {
    bool match = true;
    bool text = false;
    for (int r = 0; r + k < kWindow && match; ++r) {
      const auto& moved = latest_[static_cast<std::size_t>(r + k)];
      match = rows[static_cast<std::size_t>(r)] == moved;
      text = text || !moved.empty();
    }
    if (!match || !text) continue;
    for (int r = 0; r < kWindow; ++r) {
      const auto to = static_cast<std::size_t>(r);
      const auto from = static_cast<std::size_t>(r + k);
      if (r + k < kWindow) {
        latest_[to] = latest_[from];
        shown_[to] = shown_[from];
        changed_[to] = changed_[from];
        printed_[to] = printed_[from];
        running_[to] = running_[from];
      } else {
        latest_[to].clear();
        shown_[to].clear();
        running_[to] = false;
      }
    }
    return;
  }
}

bool PlainWriter::isNewScreen(const Rows& rows) const {
  int before = 0;
  int gone = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (latest_[r].empty()) continue;
    ++before;
    if (rows[r] != latest_[r]) ++gone;
  }
  if (before == 0)
    return std::any_of(rows.begin(), rows.end(), [](const std::string& s) { return !s.empty(); });
  return gone * 2 > before;
}

void PlainWriter::printScreen(const Rows& rows, int promptRow, Nanos now, std::string& out) {
  int first = -1;
  int last = -1;
  for (int r = 0; r < kRows; ++r) {
    if (rows[static_cast<std::size_t>(r)].empty() && r != promptRow) continue;
    if (first < 0) first = r;
    last = r;
  }
  if (first >= 0) {
    // An empty line between one screen and the next.
    lineStart(out);
    if (!lastLineEmpty_) {
      out += '\n';
      lastLineEmpty_ = true;
    }
    for (int r = first; r <= last; ++r) {
      if (r != promptRow) line(rowUtf8(rows[static_cast<std::size_t>(r)]), out);
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    shown_[r] = rows[r];
    printed_[r] = now;
    changed_[r] = now - options_.steady;  // the first change after is read at once
    running_[r] = false;
  }
}

void PlainWriter::printChanges(const Rows& rows, int promptRow, bool flushAll, Nanos now, std::string& out) {
  // New text somewhere (a message, a row that had long stood still) brings
  // every held-back field with it.
  bool news = false;
  for (int r = 0; r < kRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (r == promptRow || rows[i] == shown_[i] || onlyTakenAway(shown_[i], rows[i])) continue;
    if (shown_[i].empty() || !running_[i]) news = true;
  }
  for (int r = 0; r < kRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (r == promptRow || rows[i] == shown_[i]) continue;
    if (onlyTakenAway(shown_[i], rows[i])) {
      // Text only taken away (erased, or a highlight taken off): nothing
      // new to read.
      shown_[i] = rows[i];
      continue;
    }
    if (flushAll || news || !running_[i] || now - printed_[i] >= options_.pace)
      printUpdate(r, rows[i], now, out);
  }
}

void PlainWriter::printUpdate(int r, const std::string& text, Nanos now, std::string& out) {
  const auto i = static_cast<std::size_t>(r);
  std::string part;
  if (shown_[i].empty()) {
    part = text;
  } else {
    std::string was = shown_[i];
    std::string is = text;
    was.resize(kCols, ' ');
    is.resize(kCols, ' ');
    int a = 0;
    while (a < kCols && was[static_cast<std::size_t>(a)] == is[static_cast<std::size_t>(a)]) ++a;
    int b = kCols - 1;
    while (b > a && was[static_cast<std::size_t>(b)] == is[static_cast<std::size_t>(b)]) --b;
    auto at = [&](int k) { return is[static_cast<std::size_t>(k)]; };
    // Whole words, and the words standing close by (a label such as
    // "Zeit:" before its number, up to three blanks away).
    auto widenLeft = [&] {
      while (a > 0 && textual(at(a - 1))) --a;
      for (;;) {
        int k = a - 1;
        int gap = 0;
        while (k >= 0 && at(k) == ' ' && gap < 4) --k, ++gap;
        if (k < 0 || gap < 1 || gap > 3 || !textual(at(k))) return;
        a = k;
        while (a > 0 && textual(at(a - 1))) --a;
      }
    };
    auto widenRight = [&] {
      while (b + 1 < kCols && textual(at(b + 1))) ++b;
      for (;;) {
        int k = b + 1;
        int gap = 0;
        while (k < kCols && at(k) == ' ' && gap < 4) ++k, ++gap;
        if (k >= kCols || gap < 1 || gap > 3 || !textual(at(k))) return;
        b = k;
        while (b + 1 < kCols && textual(at(b + 1))) ++b;
      }
    };
    widenLeft();
    widenRight();
    part = is.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a + 1));
    const auto start = part.find_first_not_of(' ');
    part = start == std::string::npos ? std::string() : part.substr(start);
    while (!part.empty() && part.back() == ' ') part.pop_back();
  }
  if (!part.empty()) line(rowUtf8(part), out);
  shown_[i] = text;
  printed_[i] = now;
}

void PlainWriter::openPrompt(const Screen& screen, Nanos now, std::string& out) {
  promptRow_ = screen.cursorRow - 1;
  typeStart_ = cursorOffset(screen);
  prompt_ = cells(screen, promptRow_ * kCols, typeStart_);
  echoed_.clear();
  lineStart(out);
  put(rowUtf8(prompt_), out);
  const auto i = static_cast<std::size_t>(promptRow_);
  shown_[i] = latest_[i];
  printed_[i] = now;
  open_ = true;
}

void PlainWriter::flushHeld(Nanos now, bool force, std::string& out) {
  for (int r = 0; r < kRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (latest_[i] == shown_[i]) continue;
    if (onlyTakenAway(shown_[i], latest_[i])) {
      shown_[i] = latest_[i];
      continue;
    }
    if (force || now - changed_[i] >= options_.steady || now - printed_[i] >= options_.pace) {
      printUpdate(r, latest_[i], now, out);
    }
  }
}

void PlainWriter::keyArrived(std::string_view code, std::string& out) {
  cueGiven_ = false;
  // Enter ends the typed line, as it does on a terminal.
  if (open_ && code == "\r") lineStart(out);
}

Nanos PlainWriter::due() const {
  Nanos at = kForever;
  for (std::size_t r = 0; r < latest_.size(); ++r) {
    if (onlyTakenAway(shown_[r], latest_[r])) continue;
    at = std::min({at, changed_[r] + options_.steady, printed_[r] + options_.pace});
  }
  return at;
}

void PlainWriter::tick(Nanos now, std::string& out) {
  if (due() <= now) flushHeld(now, false, out);
}

void PlainWriter::notice(std::string_view text, std::string& out) {
  if (text.empty()) return;
  std::string clean(text);
  for (char& c : clean) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 32 || b == 127) c = ' ';
  }
  const bool wasOpen = open_;
  lineStart(out);
  out += "[kavrek: " + clean + "]\n";
  lastLineEmpty_ = false;
  if (wasOpen) {
    // The prompt again, so that the reply still follows it.
    put(rowUtf8(prompt_) + rowUtf8(echoed_), out);
    open_ = true;
  }
}

void PlainWriter::finish(std::string& out) {
  flushHeld(kForever, true, out);
  lineStart(out);
}

void PlainWriter::lineStart(std::string& out) {
  open_ = false;
  if (atLineStart_) return;
  out += '\n';
  atLineStart_ = true;
  lastLineEmpty_ = false;
}

void PlainWriter::line(std::string_view utf8, std::string& out) {
  lineStart(out);
  out += utf8;
  out += '\n';
  lastLineEmpty_ = utf8.empty();
  cueGiven_ = false;
}

void PlainWriter::put(std::string_view utf8, std::string& out) {
  if (utf8.empty()) return;
  out += utf8;
  atLineStart_ = false;
  cueGiven_ = false;
}

}  // namespace kavrek::plain
