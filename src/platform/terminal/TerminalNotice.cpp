// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/TerminalNotice.h"

#include "platform/Platform.h"
#include "platform/terminal/Renderer.h"
#include "platform/tty/Signals.h"

namespace kavrek::term {
namespace {

constexpr std::string_view kPushTitle = "\x1b[22;2t";
constexpr std::string_view kPopTitle = "\x1b[23;2t";

}  // namespace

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
  return true;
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
  if (rows >= kRow && cols >= Screen::kCols) {
    popTitle();
    if (text_.empty() && !onRow_) return out;
    out += renderNoticeRow(text_, kRow, cols);
    onRow_ = !text_.empty();
    return out;
  }
  onRow_ = false;
  if (text_.empty()) {
    popTitle();
    return out;
  }
  if (!tty::titlePushed()) {
    tty::setTitlePushed(true);
    out += kPushTitle;
  }
  out += renderNoticeTitle("Kavrek: " + text_);
  return out;
}

}  // namespace kavrek::term
