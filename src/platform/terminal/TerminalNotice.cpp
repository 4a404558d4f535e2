// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/TerminalNotice.h"

#include <algorithm>

#include "platform/Cp437.h"
#include "platform/terminal/Renderer.h"
#include "platform/tty/Signals.h"

namespace kavrek::term {
namespace {

constexpr std::string_view kPushTitle = "\x1b[22;2t";
constexpr std::string_view kPopTitle = "\x1b[23;2t";
constexpr int kGameRows = 24;

// Dark grey on black: as dim as the rows below the game.
constexpr std::uint8_t kNoticeAttr = makeAttr(8, 0, false);

bool blankRow(const Screen& frame, int row) {
  if (frame.cursorVisible && frame.cursorRow == row) return false;
  for (int col = 1; col <= Screen::kCols; ++col) {
    const Cell& c = frame.at(row, col);
    if ((c.ch != ' ' && c.ch != 0) || c.bg() != 0) return false;
  }
  return true;
}

}  // namespace

NoticeLayout layOutNotice(int lines, int rowsBelow, int blankRows) {
  NoticeLayout l;
  if (lines <= 0) return l;
  rowsBelow = std::max(rowsBelow, 0);
  if (lines <= rowsBelow) {
    l.below = lines;
  } else if (lines <= rowsBelow + blankRows) {
    l.overGame = lines - rowsBelow;
    l.below = rowsBelow;
  } else {
    l.below = rowsBelow;
    l.title = true;
  }
  return l;
}

void TerminalNotice::set(std::string_view text) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_ = std::string(text);
  }
  changed_.store(true);
}

bool TerminalNotice::take() {
  if (!changed_.exchange(false)) return false;
  const std::lock_guard<std::mutex> lock(mutex_);
  text_ = pending_;
  lines_ = wrapWords(text_, Screen::kCols);
  return true;
}

void TerminalNotice::overlay(Screen& frame, int rows) {
  gameShown_ = true;
  // As many of the game's blank bottom rows as the lines need, no more.
  const int needed = static_cast<int>(lines_.size()) - std::max(rows - kGameRows, 0);
  int blank = 0;
  while (blank < needed && blank < kGameRows - 1 && blankRow(frame, kGameRows - blank)) ++blank;
  layout_ = layOutNotice(static_cast<int>(lines_.size()), rows - kGameRows, blank);
  const int first = kGameRows - layout_.overGame + 1;
  for (int i = 0; i < layout_.overGame; ++i) {
    const std::string line = cp437::fromUtf8(lines_[static_cast<std::size_t>(i)]);
    for (int col = 1; col <= Screen::kCols; ++col) {
      const auto k = static_cast<std::size_t>(col - 1);
      const char ch = k < line.size() ? line[k] : ' ';
      // Control characters show as blanks: a notice sends no sequences.
      const auto byte = static_cast<std::uint8_t>(ch);
      frame.at(first + i, col) = Cell{byte < 0x20 || byte == 0x7F ? std::uint8_t{' '} : byte, kNoticeAttr};
    }
  }
}

std::string TerminalNotice::place(int rows, int cols) {
  std::string out;
  // Marked before it is sent, as the keyboard flags are: a signal in
  // between pops a title never pushed, which does no harm.
  const auto popTitle = [&] {
    if (!tty::titlePushed()) return;
    tty::setTitlePushed(false);
    out += kPopTitle;
  };
  const bool gameShown = gameShown_ && rows >= kGameRows && cols >= Screen::kCols;
  gameShown_ = false;
  // The rows below the game: the lines of the layout, the last one cut
  // with an ellipsis where the title has the whole.
  std::vector<std::string> below;
  if (gameShown) {
    for (int i = 0; i < layout_.below; ++i) {
      below.push_back(lines_[static_cast<std::size_t>(layout_.overGame + i)]);
    }
    if (layout_.title && !below.empty()) {
      std::string rest;
      for (std::size_t i = static_cast<std::size_t>(layout_.below); i < lines_.size(); ++i) {
        rest += ' ';
        rest += lines_[i];
      }
      below.back() += rest;  // longer than the row: drawn with an ellipsis
    }
  }
  const std::size_t rowsBefore = shownBelow_.size();
  for (std::size_t i = 0; i < std::max(below.size(), rowsBefore); ++i) {
    const std::string& now = i < below.size() ? below[i] : std::string();
    const std::string& was = i < rowsBefore ? shownBelow_[i] : std::string();
    if (now != was || i >= rowsBefore) {
      if (now.empty() && i >= rowsBefore) continue;
      out += renderNoticeRow(now, kRow + static_cast<int>(i), cols);
    }
  }
  shownBelow_ = below;
  const bool inTitle = !text_.empty() && (!gameShown || layout_.title);
  if (!inTitle) {
    popTitle();
    shownTitle_.clear();
    return out;
  }
  if (!tty::titlePushed()) {
    tty::setTitlePushed(true);
    out += kPushTitle;
    shownTitle_.clear();
  }
  if (shownTitle_ != text_) {
    out += renderNoticeTitle("Kavrek: " + text_);
    shownTitle_ = text_;
  }
  return out;
}

}  // namespace kavrek::term
