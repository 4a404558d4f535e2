// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/plain/PlainWriter.h"

#include <algorithm>
#include <cstdint>

#include "platform/Cp437.h"
#include "platform/words/Words.h"

namespace kavrek::plain {
namespace {

constexpr int kCols = Screen::kCols;

// A character that reads as text: not a blank and not one of the shades,
// box-drawing and block characters the pictures are made of.
bool textual(char c) {
  // Code page 437 keeps its shades, box lines and blocks together at 176 to 223. The cast comes
  // first because a plain char may be negative for those bytes and would miss the range.
  const auto b = static_cast<std::uint8_t>(c);
  return b != ' ' && b != 0 && !(b >= 176 && b <= 223);
}

// The row now says nothing it did not say before: its text was erased, or
// cut down to a part of it (a highlight taken off an item).
bool onlyTakenAway(const std::string& was, const std::string& is) {
  // Leading blanks are left out of the search, so a row that is the old text cut down counts
  // wherever it now stands: "Ja" after "Nein Ja" is taken away, "Ja!" is new. Equal rows give true
  // as well, which due() relies on.
  const auto start = is.find_first_not_of(' ');
  if (start == std::string::npos) return true;
  return was.find(std::string_view(is).substr(start)) != std::string::npos;
}

// A cell the screen shows as nothing but its background: its ink is the
// colour of its paper (the station's black-on-black cells), so no glyph
// stands there to see.
bool shown(const Cell& cell) {
  return cell.fg() != cell.bg();
}

}  // namespace

// Printable ASCII is copied as it is; every other byte but the blank and 0 goes through the code
// page table, so a control code or 127 comes out as its graphic and one byte may become several.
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

PlainWriter::Rows PlainWriter::textRows(const Screen& screen, const Activity& activity) const {
  std::array<std::uint8_t, static_cast<std::size_t>(kRows * kCols)> ch{};
  for (std::size_t i = 0; i < ch.size(); ++i) {
    // Ink on paper of its own colour shows nothing: drawn as nothing. Text
    // so written is still said in words (the game wrote it to be read).
    const Cell& cell = screen.cells[i];
    const bool drawn = options_.pictures || !textual(static_cast<char>(cell.ch));
    ch[i] = shown(cell) || !drawn ? cell.ch : static_cast<std::uint8_t>(' ');
  }
  auto at = [&](int row, int col) -> std::uint8_t& {
    return ch[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
  };
  if (!options_.pictures) {
    // What still shows of a picture's own drawing is said by its name.
    for (const Picture& p : activity.pictures) {
      for (int r = std::max(p.firstRow, 1); r <= std::min(p.lastRow, kRows); ++r) {
        for (int c = 1; c <= kCols; ++c) {
          const auto i = static_cast<std::size_t>((r - p.firstRow) * kCols + (c - 1));
          if (i >= p.drawing.size()) break;
          const auto d = static_cast<std::uint8_t>(p.drawing[i]);
          if (d != ' ' && d != 0 && at(r, c) == d) at(r, c) = ' ';
        }
      }
    }
  }
  // The labelled numbers are said in words, label and all.
  for (const Field& f : activity.fields) {
    if (f.row < 1 || f.row > kRows) continue;
    for (int c = std::max(f.column, 1); c < f.column + f.width && c <= kCols; ++c) at(f.row, c) = ' ';
  }
  Rows rows;
  for (int r = 0; r < kRows; ++r) {
    std::string text(kCols, ' ');
    for (int c = 0; c < kCols; ++c) text[static_cast<std::size_t>(c)] = static_cast<char>(at(r + 1, c + 1));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    rows[static_cast<std::size_t>(r)] = std::move(text);
  }
  return rows;
}

void PlainWriter::frame(const Screen& screen, const Activity& activity, Nanos now, std::string& out) {
  const Rows rows = textRows(screen, activity);
  inPicture_.fill(false);
  if (!options_.pictures) {
    for (const Picture& p : activity.pictures) {
      for (int r = std::max(p.firstRow, 1); r <= std::min(p.lastRow, kRows); ++r)
        inPicture_[static_cast<std::size_t>(r - 1)] = true;
    }
  }
  const TypedLine& typedLine = activity.line;
  const bool typing = typedLine.open || typedLine.taken;
  LineRows lineRows;
  if (typing) {
    lineRows.first = std::clamp(typedLine.row, 1, kRows) - 1;
    const int start = (typedLine.row - 1) * kCols + (typedLine.column - 1);
    const int length = std::max(static_cast<int>(typedLine.text.size()), 1);
    lineRows.last = std::clamp((start + length - 1) / kCols, lineRows.first, kRows - 1);
  }
  // A line given up without Enter (Ctrl+C) ends where it stands.
  if (open_ && !typing) lineStart(out);
  // Before a wait for a key everything is said; so it is when a line is taken.
  const bool keyWait = activity.awaiting == Awaiting::kAnyKey || activity.awaiting == Awaiting::kEnter ||
                       activity.awaiting == Awaiting::kLine || typedLine.taken;

  const bool fresh = !started_ || activity.screen != screenNumber_;
  // A menu waiting for its choice, as the game tells it (never read off the
  // screen).
  const bool menu =
      activity.awaiting == Awaiting::kMenu && !activity.choices.empty() && !activity.highlight.empty();
  const bool menuKnown = menuSaid_ && menuScreen_ == activity.screen;
  const bool menuMove = menu && menuKnown && !fresh && activity.highlight != chosenSaid_;
  // A new screen that shows what the last one showed (the typed line aside):
  // the same scene drawn again, after a reply the game did not take or a
  // key carried over from the screen before. Not said again.
  const bool again = fresh && started_ && sameScreen(rows, lineRows);
  if (again) {
    screenNumber_ = activity.screen;
    askedAgain_ = typing && typedLine.prompt == takenPrompt_;
  } else if (fresh) {
    if (started_) flushHeld(now, true, out);
    if (open_) lineStart(out);
    screenNumber_ = activity.screen;
    fields_ = words::fieldsSentence(activity.fields, options_.language);
    printScreen(rows, activity, lineRows, now, out);
    started_ = true;
  } else {
    scrollIfShifted(rows);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r] == latest_[r]) continue;
      running_[r] = now - changed_[r] < options_.steady;
      changed_[r] = now;
    }
    namePictures(activity, out);
    if (menuMove) {
      // The highlight moved: its rows say nothing the chosen entry does not.
      for (int r = 0; r < kRows; ++r) {
        if (lineRows.has(r)) continue;
        const auto i = static_cast<std::size_t>(r);
        shown_[i] = rows[i];
        printed_[i] = now;
      }
    }
    const bool news = printChanges(rows, lineRows, keyWait, now, out);
    fields_ = words::fieldsSentence(activity.fields, options_.language);
    tellFields(now, news || keyWait, out);
  }
  latest_ = rows;

  if (typing) {
    if (!open_ || typedLine.prompt != prompt_) {
      // The game asks again for the reply it did not take: on the same
      // screen, or on the same screen drawn again.
      // (Not when the game said so itself, as it does for a reply it cannot read.)
      const bool asked = typedLine.prompt == takenPrompt_ &&
                         (askedAgain_ || (activity.screen == takenScreen_ && !saidSinceTaken_));
      askedAgain_ = false;
      if (asked) line(words::askedAgain(options_.language), out);
      if (!asked && activity.screen != takenScreen_) {
        asking_ = rows;
        for (int r = lineRows.first; r <= lineRows.last; ++r) asking_[static_cast<std::size_t>(r)].clear();
      }
      // The prompt, left open for what is typed after it, with what it
      // wants (a prompt's "?" is not spoken).
      lineStart(out);
      prompt_ = typedLine.prompt;
      promptSaid_ = rowUtf8(prompt_);
      if (options_.cues) promptSaid_ += words::lineCue(typedLine.number, options_.language);
      echoed_.clear();
      put(promptSaid_, out);
      open_ = true;
    }
    echo(typedLine.text, out);
    for (int r = lineRows.first; r <= lineRows.last; ++r) {
      shown_[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r)];
      printed_[static_cast<std::size_t>(r)] = now;
    }
    // Enter took it: the reply is what was echoed.
    if (typedLine.taken) {
      lineStart(out);
      takenPrompt_ = typedLine.prompt;
      takenScreen_ = activity.screen;
      saidSinceTaken_ = false;
    }
    return;
  }
  if (menu) {
    if (!menuKnown) {
      line(words::menuLine(activity.choices, activity.highlight, options_.cues, options_.language), out);
      menuSaid_ = true;
      menuScreen_ = activity.screen;
    } else if (activity.highlight != chosenSaid_) {
      line(words::chosenLine(activity.highlight, options_.language), out);
    }
    chosenSaid_ = activity.highlight;
    return;
  }
  // A pause that ends by itself needs no key: no cue.
  const bool timed = activity.awaiting == Awaiting::kAnyKey && activity.timed;
  const std::string_view cue =
      timed ? std::string_view() : words::keyCue(activity.awaiting, options_.language);
  if (options_.cues && !cue.empty() && !cueGiven_) {
    line(cue, out);
    cueGiven_ = true;
  }
}

bool PlainWriter::sameScreen(const Rows& rows, LineRows lineRows) const {
  const auto same = [&](const Rows& before) {
    bool text = false;
    for (int r = 0; r < kRows; ++r) {
      if (lineRows.has(r)) continue;
      const auto i = static_cast<std::size_t>(r);
      if (rows[i] != before[i]) return false;
      text = text || !rows[i].empty();
    }
    return text;
  };
  return same(latest_) || same(asking_);
}

void PlainWriter::echo(const std::string& typed, std::string& out) {
  if (typed == echoed_) return;
  if (typed.compare(0, echoed_.size(), echoed_) == 0) {
    put(rowUtf8(std::string_view(typed).substr(echoed_.size())), out);
  } else {
    std::size_t same = 0;
    while (same < typed.size() && same < echoed_.size() && typed[same] == echoed_[same]) ++same;
    const std::string removed = echoed_.substr(same);
    const bool blanks = removed.find_first_not_of(' ') == std::string::npos;
    put(words::deletedWords(blanks ? std::string() : rowUtf8(removed), blanks, options_.language), out);
    put(rowUtf8(std::string_view(typed).substr(same)), out);
  }
  echoed_ = typed;
  open_ = true;
}

// Looks for the smallest shift k at which the rows that stayed on the screen equal the old ones k
// rows lower, and moves the remembered state up with them. A scroll by one row means new rows 0 to
// 22 equal old rows 1 to 23; the row that came in below is not compared.
void PlainWriter::scrollIfShifted(const Rows& rows) {
  if (rows == latest_) return;
  constexpr int kWindow = 24;  // rows 1-24 scroll; row 25 stays
  for (int k = 1; k < kWindow; ++k) {
    bool match = true;
    bool text = false;
    for (int r = 0; r + k < kWindow && match; ++r) {
      const auto& moved = latest_[static_cast<std::size_t>(r + k)];
      match = rows[static_cast<std::size_t>(r)] == moved;
      // At least one moved row must hold text, or blank rows alone would pass for a scroll.
      text = text || !moved.empty();
    }
    if (!match || !text) continue;
    for (int r = 0; r < kWindow; ++r) {
      const auto to = static_cast<std::size_t>(r);
      const auto from = static_cast<std::size_t>(r + k);
      if (r + k < kWindow) {
        // Going from the top down, each row is read from below before it is overwritten itself.
        latest_[to] = latest_[from];
        shown_[to] = shown_[from];
        changed_[to] = changed_[from];
        printed_[to] = printed_[from];
        running_[to] = running_[from];
      } else {
        latest_[to].clear();
        // Empty here means that whatever now stands in the row is told in full, as new text.
        shown_[to].clear();
        running_[to] = false;
      }
    }
    return;
  }
}

void PlainWriter::printScreen(const Rows& rows, const Activity& activity, LineRows lineRows, Nanos now,
                              std::string& out) {
  // What the screen says, top to bottom: its rows, a picture's name where
  // the picture begins (its own rows say nothing more than that), the typed
  // line's place, and the labelled numbers after everything.
  struct Item {
    std::string text;  // UTF-8
    bool blank = false;
    bool silent = false;  // the typed line: said by itself after the screen
  };
  std::vector<Item> items;
  named_.clear();
  for (int r = 0; r < kRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (lineRows.has(r)) {
      if (r == lineRows.first) items.push_back({{}, false, true});
      continue;
    }
    const Picture* in = nullptr;
    if (!options_.pictures) {
      for (const Picture& p : activity.pictures) {
        if (r + 1 >= p.firstRow && r + 1 <= p.lastRow) in = &p;
      }
    }
    if (in) {
      if (r + 1 == in->firstRow) {
        items.push_back({words::pictureLine(*in, options_.language)});
        named_.push_back(in->name);
      }
      const auto text = rows[i].find_first_not_of(' ');
      if (text != std::string::npos) items.push_back({rowUtf8(std::string_view(rows[i]).substr(text))});
      continue;
    }
    items.push_back({rowUtf8(rows[i]), rows[i].empty()});
  }
  while (!items.empty() && items.back().blank) items.pop_back();
  if (!fields_.empty()) items.push_back({fields_});
  std::size_t first = 0;
  while (first < items.size() && items[first].blank) ++first;
  if (first < items.size()) {
    // An empty line between one screen and the next.
    lineStart(out);
    if (!lastLineEmpty_) {
      out += '\n';
      lastLineEmpty_ = true;
    }
    for (std::size_t k = first; k < items.size(); ++k) {
      if (!items[k].silent) line(items[k].text, out);
    }
  }
  fieldsTold_ = fields_;
  fieldsToldAt_ = now;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    shown_[r] = rows[r];
    printed_[r] = now;
    changed_[r] = now - options_.steady;  // the first change after is read at once
    running_[r] = false;
  }
}

void PlainWriter::namePictures(const Activity& activity, std::string& out) {
  if (options_.pictures) return;
  std::erase_if(named_, [&](const std::string& name) {
    return std::none_of(activity.pictures.begin(), activity.pictures.end(),
                        [&](const Picture& p) { return p.name == name; });
  });
  for (const Picture& p : activity.pictures) {
    if (std::find(named_.begin(), named_.end(), p.name) != named_.end()) continue;
    line(words::pictureLine(p, options_.language), out);
    named_.push_back(p.name);
  }
}

void PlainWriter::tellFields(Nanos now, bool force, std::string& out) {
  if (fields_ == fieldsTold_ || fields_.empty()) return;
  // The pace applies only after a first telling. With ten seconds, numbers told at 60 that change
  // at 65 wait until 70, unless new text or a key wait forces them out; an unchanged sentence is
  // not repeated even then.
  if (!force && !fieldsTold_.empty() && now - fieldsToldAt_ < options_.fieldPace) return;
  line(fields_, out);
  fieldsTold_ = fields_;
  fieldsToldAt_ = now;
}

// Goes over the rows twice: whether there is news must be known before the first row is written,
// since news in a lower row also releases a held one above it. A row that is held keeps its old
// shown_, which is how flushHeld() and due() find it later.
bool PlainWriter::printChanges(const Rows& rows, LineRows lineRows, bool flushAll, Nanos now,
                               std::string& out) {
  // New text somewhere (a message, a row that had long stood still) brings
  // every held-back field with it.
  bool news = false;
  for (int r = 0; r < kRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (lineRows.has(r) || rows[i] == shown_[i] || onlyTakenAway(shown_[i], rows[i])) continue;
    // A row filled from empty or changed after a rest is news; a running one, such as a counter,
    // is not.
    if (shown_[i].empty() || !running_[i]) news = true;
  }
  for (int r = 0; r < kRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (lineRows.has(r) || rows[i] == shown_[i]) continue;
    if (onlyTakenAway(shown_[i], rows[i])) {
      // Text only taken away (erased, or a highlight taken off): nothing
      // new to read.
      shown_[i] = rows[i];
      continue;
    }
    if (flushAll || news || !running_[i] || now - printed_[i] >= options_.pace)
      printUpdate(r, rows[i], now, out);
  }
  return news;
}

// Writes an empty row's new text whole, and otherwise just the span from the first to the last
// differing column, widened to words. When "Zeit: 52,8" becomes "Zeit: 52,1" only column 9
// differs; widening takes in the number, then the label one blank away, and the whole text is
// said.
void PlainWriter::printUpdate(int r, const std::string& text, Nanos now, std::string& out) {
  const auto i = static_cast<std::size_t>(r);
  std::string part;
  if (shown_[i].empty()) {
    // A new row keeps its place (the blanks before it), unless the blanks
    // are a picture's.
    part = inPicture_[i] ? text.substr(std::min(text.find_first_not_of(' '), text.size())) : text;
  } else {
    std::string was = shown_[i];
    std::string is = text;
    // Both are padded to full width so that columns can be compared even where one row is shorter.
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
        // Stops at the row's edge, at a picture character, or at a gap of four blanks or more,
        // which is taken to part separate columns.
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
    // The span may begin or end in cells that have just become blank.
    const auto start = part.find_first_not_of(' ');
    part = start == std::string::npos ? std::string() : part.substr(start);
    while (!part.empty() && part.back() == ' ') part.pop_back();
  }
  if (!part.empty()) line(rowUtf8(part), out);
  // Recorded even if nothing was left to write, or the row would stay due for ever.
  shown_[i] = text;
  printed_[i] = now;
}

// Works from latest_, so it needs no new frame. A row is written once it has stood still for the
// steady time or its pace has run out; `force` writes all of them.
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
  tellFields(now, force, out);
}

// Uses the same limits as flushHeld(), so a tick at this time does find something to write. A row
// written at 27 and changed at 30 is due at 31; if it changes every half second it never rests,
// and the pace of five seconds brings it out at 32.
Nanos PlainWriter::due() const {
  Nanos at = kForever;
  for (std::size_t r = 0; r < latest_.size(); ++r) {
    if (onlyTakenAway(shown_[r], latest_[r])) continue;
    at = std::min({at, changed_[r] + options_.steady, printed_[r] + options_.pace});
  }
  if (fields_ != fieldsTold_ && !fields_.empty()) at = std::min(at, fieldsToldAt_ + options_.fieldPace);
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
    put(promptSaid_ + rowUtf8(echoed_), out);
    open_ = true;
  }
}

void PlainWriter::finish(std::string& out) {
  flushHeld(kForever, true, out);
  lineStart(out);
}

void PlainWriter::lineStart(std::string& out) {
  // Cleared even at the start of a line: an open line with an empty prompt and nothing typed has
  // written nothing yet.
  open_ = false;
  if (atLineStart_) return;
  out += '\n';
  atLineStart_ = true;
  lastLineEmpty_ = false;
}

void PlainWriter::line(std::string_view utf8, std::string& out) {
  saidSinceTaken_ = true;
  lineStart(out);
  out += utf8;
  out += '\n';
  lastLineEmpty_ = utf8.empty();
  cueGiven_ = false;
}

// Leaves the line unfinished; the callers that want it kept open for typing set open_ themselves.
void PlainWriter::put(std::string_view utf8, std::string& out) {
  if (utf8.empty()) return;
  out += utf8;
  atLineStart_ = false;
  cueGiven_ = false;
}

}  // namespace kavrek::plain
