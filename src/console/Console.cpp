// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/Console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/Speaker.h"

namespace kavrek {

Console::Console(Platform& platform) : platform_(platform) {}

void Console::startUp() {
  // Our displays are always in 80 x 25 colour text mode: nothing is cleared.
}

std::uint8_t Console::attr() const {
  return makeAttr(fg_ & 0x0F, bg_, fg_ >= 16);
}

void Console::clearScreen() {
  const Cell blank{' ', attr()};
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) screen_.at(r, c) = blank;
  }
  screen_.cursorRow = 1;
  screen_.cursorCol = 1;
  // Nothing drawn stays, nor the numbers that stood among it.
  activity_.pictures.clear();
  activity_.fields.clear();
  activity_.passages.clear();
  activity_.highlight.clear();
  activity_.choices.clear();
  activity_.scene.clear();
  ++activity_.screen;
}

void Console::namePicture(std::string_view name, int firstRow, int lastRow) {
  firstRow = std::clamp(firstRow, 1, Screen::kRows);
  lastRow = std::clamp(lastRow, firstRow, Screen::kRows);
  Picture picture{std::string(name), firstRow, lastRow, {}};
  for (int r = firstRow; r <= lastRow; ++r) picture.drawing += screen_.rowText(r);
  auto same = std::find_if(activity_.pictures.begin(), activity_.pictures.end(),
                           [&](const Picture& p) { return p.name == picture.name; });
  if (same != activity_.pictures.end()) {
    *same = std::move(picture);
  } else {
    activity_.pictures.push_back(std::move(picture));
  }
}

void Console::setField(const Field& field) {
  auto same = std::find_if(activity_.fields.begin(), activity_.fields.end(),
                           [&](const Field& f) { return f.name == field.name; });
  if (same != activity_.fields.end()) {
    *same = field;
  } else {
    activity_.fields.push_back(field);
  }
}

void Console::setTypedLine(const TypedLine& line) {
  activity_.line = line;
  if (!line.taken) return;
  // The reply as Enter took it, shown by itself: the keys before Enter may
  // have come faster than any frame showed them.
  const Awaits nothing(*this, Awaiting::kNothing);
  show();
  activity_.line = {};
}

void Console::moveCursor(std::optional<int> row, std::optional<int> col) {
  if (row) screen_.cursorRow = *row;
  if (col) screen_.cursorCol = *col;
}

void Console::hideCursor() {
  const CursorLook look{false, 0, 0};
  if (overridden_) {
    *overridden_ = look;
    return;
  }
  screen_.cursorVisible = look.visible;
  screen_.scanFirst = look.scanFirst;
  screen_.scanLast = look.scanLast;
}

void Console::showCursor(int firstScanLine, int lastScanLine) {
  lastShown_ = {firstScanLine, lastScanLine};
  const CursorLook look{true, firstScanLine, lastScanLine};
  if (overridden_) {
    *overridden_ = look;
    return;
  }
  screen_.cursorVisible = look.visible;
  screen_.scanFirst = look.scanFirst;
  screen_.scanLast = look.scanLast;
}

void Console::setCursorOverride(std::optional<std::pair<int, int>> shape) {
  if (shape) {
    if (!overridden_) overridden_ = CursorLook{screen_.cursorVisible, screen_.scanFirst, screen_.scanLast};
    screen_.cursorVisible = true;
    screen_.scanFirst = shape->first;
    screen_.scanLast = shape->second;
  } else if (overridden_) {
    screen_.cursorVisible = overridden_->visible;
    screen_.scanFirst = overridden_->scanFirst;
    screen_.scanLast = overridden_->scanLast;
    overridden_.reset();
  }
}

void Console::setColours(int fg, std::optional<int> bg) {
  fg_ = fg & 0x1F;
  if (bg) bg_ = *bg & 0x07;
}

void Console::scrollUp() {
  for (int r = 1; r < 24; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) screen_.at(r, c) = screen_.at(r + 1, c);
  }
  const Cell blank{' ', attr()};
  for (int c = 1; c <= Screen::kCols; ++c) screen_.at(24, c) = blank;
  // What was drawn in the window moves up with it; a row that leaves the
  // top is gone.
  for (auto& p : activity_.pictures) {
    if (p.lastRow > 24) continue;
    --p.firstRow;
    --p.lastRow;
    if (p.firstRow < 1) {
      p.firstRow = 1;
      p.drawing.erase(0, std::min<std::size_t>(p.drawing.size(), Screen::kCols));
    }
  }
  std::erase_if(activity_.pictures, [](const Picture& p) { return p.lastRow < 1 || p.drawing.empty(); });
  for (auto& f : activity_.fields) {
    if (f.row <= 24) --f.row;
  }
  std::erase_if(activity_.fields, [](const Field& f) { return f.row < 1; });
  for (auto& p : activity_.passages) {
    if (p.row <= 24) --p.row;
  }
  std::erase_if(activity_.passages, [](const Passage& p) { return p.row < 1; });
}

void Console::lineBreak() {
  if (screen_.cursorRow >= 24) {
    scrollUp();
    screen_.cursorRow = 24;
  } else {
    ++screen_.cursorRow;
  }
  screen_.cursorCol = 1;
}

void Console::writeChar(std::uint8_t ch) {
  if (screen_.cursorCol > Screen::kCols) lineBreak();
  screen_.at(screen_.cursorRow, screen_.cursorCol) = Cell{ch, attr()};
  ++screen_.cursorCol;
}

void Console::writeText(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Console::printLine(std::string_view text) {
  const int col = screen_.cursorCol;
  const int room = 81 - col;
  if (col != 1 && static_cast<int>(text.size()) > room) lineBreak();
  writeText(text);
  lineBreak();
}

void Console::printLineIn(std::string_view language, std::string_view text) {
  // Where the text lands: one that does not fit the rest of the row starts
  // the next. Told before it is printed, so that a scroll on the way moves
  // it up with the rows.
  const int col = screen_.cursorCol;
  if (col != 1 && static_cast<int>(text.size()) > 81 - col) lineBreak();
  if (!text.empty())
    activity_.passages.push_back(Passage{std::string(text), std::string(language), screen_.cursorRow});
  printLine(text);
}

void Console::printNumberLine(float value) {
  printLine(plainNumber(value));
}

void Console::printWithTemplate(std::string_view tmpl, float value, bool endLine) {
  writeText(templateNumber(tmpl, value));
  if (endLine) lineBreak();
}

int Console::cursorRow() const {
  // A pending wrap from row 24 or 25 lands on row 24, after the scroll.
  if (screen_.cursorCol > Screen::kCols) return std::min(screen_.cursorRow + 1, 24);
  return screen_.cursorRow;
}

void Console::present() {
  platform_.tell(activity_);
  platform_.present(screen_);
}

void Console::show() {
  if (!gone_) present();
}

void Console::endProgram() {
  // The screen stays as the game left it: show what has not been shown yet.
  // Nothing is awaited any more.
  activity_.awaiting = Awaiting::kNothing;
  activity_.line = {};
  show();
  throw ProgramEnd{};
}

void Console::beep() {
  if (speaker_) speaker_->beep();
}

namespace {
// Room the key ring keeps however little waits: typing never reallocates.
constexpr std::size_t kRingKept = 256;
}  // namespace

void Console::KeyRing::push(WaitingKey key) {
  if (count_ == slots_.size()) {
    // Full: twice the room, the keys moved to its start in order.
    std::vector<WaitingKey> bigger(std::max(kRingKept, slots_.size() * 2));
    for (std::size_t i = 0; i < count_; ++i) bigger[i] = (*this)[i];
    slots_ = std::move(bigger);
    head_ = 0;
  }
  slots_[(head_ + count_) % slots_.size()] = key;
  ++count_;
}

Console::WaitingKey Console::KeyRing::pop() {
  const WaitingKey key = slots_[head_];
  head_ = (head_ + 1) % slots_.size();
  --count_;
  if (count_ == 0 && slots_.size() > kRingKept) clear();
  return key;
}

void Console::KeyRing::clear() {
  head_ = 0;
  count_ = 0;
  // A paste's room goes back; the usual room stays.
  if (slots_.size() > kRingKept) {
    slots_.assign(kRingKept, 0);
    slots_.shrink_to_fit();
  }
}

void Console::pushKey(const std::string& code) {
  if (code.size() == 1) {
    buffer_.push(static_cast<std::uint8_t>(code[0]));
  } else if (code.size() == 2 && code[0] == '\0') {
    buffer_.push(static_cast<WaitingKey>(kExtended | static_cast<std::uint8_t>(code[1])));
  } else {
    buffer_.push(kOther);
    otherCodes_.push_back(code);
  }
}

std::string Console::keyCode(WaitingKey key, std::size_t& otherIndex) const {
  if (key == kOther) return otherCodes_[otherIndex++];
  if (key & kExtended) return std::string{'\0', static_cast<char>(key & 0xFF)};
  return std::string(1, static_cast<char>(key));
}

std::string Console::pollKey() {
  pumpNow();
  if (buffer_.empty()) return {};
  std::size_t other = 0;
  std::string code = keyCode(buffer_.pop(), other);
  if (other > 0) otherCodes_.pop_front();
  platform_.happened(Event::kKeyTaken);
  return code;
}

std::deque<std::string> Console::keyBuffer() const {
  std::deque<std::string> keys;
  std::size_t other = 0;
  for (std::size_t i = 0; i < buffer_.size(); ++i) keys.push_back(keyCode(buffer_[i], other));
  return keys;
}

void Console::discardKeys() {
  buffer_.clear();
  otherCodes_.clear();
}

void Console::takeIn() {
  for (const auto& e : incoming_) {
    ++keyDowns_;
    if (!e.code.empty()) pushKey(e.code);
  }
  incoming_.clear();
  // A huge batch (a paste) is not kept reserved for the next one.
  if (incoming_.capacity() > 4096) incoming_.shrink_to_fit();
}

void Console::pumpNow() {
  if (gone_) endProgram();
  if (!platform_.wait(0, incoming_)) gone_ = true;
  takeIn();
  // Keys that came with the news are kept; the next wait ends the program.
}

void Console::pumpUntil(Nanos deadline) {
  if (gone_) endProgram();
  present();
  if (!platform_.wait(deadline, incoming_)) gone_ = true;
  takeIn();
  if (gone_) endProgram();
}

bool Console::waitForKeyDown(Nanos deadline) {
  // Keys that reached us before the wait began do not end it.
  pumpNow();
  const Awaits anyKey(*this, Awaiting::kAnyKey);
  activity_.timed = deadline != kForever;
  const std::uint64_t start = keyDowns_;
  while (keyDowns_ == start) {
    if (platform_.now() >= deadline) {
      activity_.timed = false;
      return false;
    }
    pumpUntil(deadline);
  }
  activity_.timed = false;
  platform_.happened(Event::kKeyTaken);
  return true;
}

// --- string helpers ---------------------------------------------------------

std::string characterString(int code) {
  return std::string(1, static_cast<char>(code & 0xFF));
}

std::string repeatedString(int count, char ch) {
  return std::string(static_cast<std::size_t>(count < 0 ? 0 : count), ch);
}

// --- numbers ----------------------------------------------------------------

std::string plainNumber(float value) {
  // Up to 7 significant digits, no trailing zeros, no 0 before the point.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(std::fabs(value)));
  std::string digits = buf;
  if (digits.find('E') != std::string::npos) {
    // Exponent form: keep it as the printf gives it (the game never needs it).
  } else if (digits.find('.') != std::string::npos) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
  }
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  std::string out = value < 0 ? "-" : " ";
  out += digits;
  out += ' ';
  return out;
}

std::string templateNumber(std::string_view tmpl, float value) {
  const auto first = tmpl.find_first_of("#.");
  if (first == std::string_view::npos) return std::string(tmpl);
  auto last = tmpl.find_last_of("#.");
  const std::string_view before = tmpl.substr(0, first);
  const std::string_view field = tmpl.substr(first, last - first + 1);
  const std::string_view after = tmpl.substr(last + 1);
  const auto point = field.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(field.size() - point - 1);

  // Round the exact stored value, halves away from zero.
  const double exact = static_cast<double>(value);
  const double scale = std::pow(10.0, decimals);
  // The product can itself round; decide halves on the exact decimal
  // expansion by comparing with the midpoint computed in long double.
  long double scaled = static_cast<long double>(exact) * static_cast<long double>(scale);
  long double rounded = std::floor(std::fabs(scaled) + 0.5L);
  if (scaled < 0) rounded = -rounded;

  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Lf", decimals, rounded / static_cast<long double>(scale));
  std::string digits = buf;
  std::string out(before);
  if (digits.size() < field.size()) out += std::string(field.size() - digits.size(), ' ');
  out += digits;
  out += after;
  return out;
}

}  // namespace kavrek
