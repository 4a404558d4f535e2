#include "console/Console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kavrek {

Console::Console(Platform& platform) : platform_(platform) {
  syncCursor();
}

void Console::startUp() {
  // Our displays are always in 80 x 25 colour text mode: nothing is cleared.
  syncCursor();
}

std::uint8_t Console::attr() const {
  return makeAttr(fg_ & 0x0F, bg_, fg_ >= 16);
}

void Console::syncCursor() {
  screen_.cursorRow = row_;
  screen_.cursorCol = col_ > Screen::kCols ? Screen::kCols : col_;
  if (cursorOverride_) {
    screen_.cursorVisible = true;
    screen_.scanFirst = cursorOverride_->first;
    screen_.scanLast = cursorOverride_->second;
  } else {
    screen_.cursorVisible = cursorVisible_;
    screen_.scanFirst = scanFirst_;
    screen_.scanLast = scanLast_;
  }
}

void Console::clearScreen() {
  const Cell blank{' ', attr()};
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) screen_.at(r, c) = blank;
  }
  row_ = 1;
  col_ = 1;
  syncCursor();
}

void Console::moveCursor(std::optional<int> row, std::optional<int> col) {
  if (row) row_ = *row;
  if (col) col_ = *col;
  syncCursor();
}

void Console::hideCursor() {
  cursorVisible_ = false;
  scanFirst_ = 0;
  scanLast_ = 0;
  syncCursor();
}

void Console::showCursor(int firstScanLine, int lastScanLine) {
  cursorVisible_ = true;
  scanFirst_ = firstScanLine;
  scanLast_ = lastScanLine;
  lastShown_ = {firstScanLine, lastScanLine};
  syncCursor();
}

void Console::setCursorOverride(std::optional<std::pair<int, int>> shape) {
  cursorOverride_ = shape;
  syncCursor();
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
}

void Console::lineBreak() {
  if (row_ >= 24) {
    scrollUp();
    row_ = 24;
  } else {
    ++row_;
  }
  col_ = 1;
  syncCursor();
}

void Console::writeChar(std::uint8_t ch) {
  if (col_ > Screen::kCols) lineBreak();
  screen_.at(row_, col_) = Cell{ch, attr()};
  ++col_;
  syncCursor();
}

void Console::writeText(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Console::printLine(std::string_view text) {
  const int room = 81 - col_;
  if (col_ != 1 && static_cast<int>(text.size()) > room) lineBreak();
  writeText(text);
  lineBreak();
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
  if (col_ > Screen::kCols) return std::min(row_ + 1, 24);
  return row_;
}

void Console::endProgram() {
  if (stopSound_) stopSound_();
  // The screen stays as the game left it: show what has not been shown yet.
  platform_.present(screen_);
  throw ProgramEnd{};
}

void Console::beep() {
  if (beep_) {
    beep_();
  } else {
    std::fputc('\a', stderr);
  }
}

void Console::setSoundHooks(std::function<void()> stopAll, std::function<void()> beep) {
  stopSound_ = std::move(stopAll);
  beep_ = std::move(beep);
}

std::string Console::pollKey() {
  pumpNow();
  if (buffer_.empty()) return {};
  std::string key = std::move(buffer_.front());
  buffer_.pop_front();
  return key;
}

void Console::pumpNow() {
  incoming_.clear();
  platform_.wait(0, incoming_);
  for (auto& e : incoming_) {
    ++keyDowns_;
    if (!e.code.empty()) buffer_.push_back(std::move(e.code));
  }
}

void Console::pumpUntil(Nanos deadline) {
  platform_.present(screen_);
  incoming_.clear();
  platform_.wait(deadline, incoming_);
  for (auto& e : incoming_) {
    ++keyDowns_;
    if (!e.code.empty()) buffer_.push_back(std::move(e.code));
  }
}

bool Console::waitForKeyDown(Nanos deadline) {
  // Keys that reached us before the wait began do not end it.
  pumpNow();
  const std::uint64_t start = keyDowns_;
  while (keyDowns_ == start) {
    if (platform_.now() >= deadline) return false;
    pumpUntil(deadline);
  }
  return true;
}

// --- string helpers ---------------------------------------------------------

std::string characterString(int code) {
  return std::string(1, static_cast<char>(code & 0xFF));
}

std::string repeatedString(int count, char ch) {
  return std::string(static_cast<std::size_t>(count < 0 ? 0 : count), ch);
}

std::string joinStrings(std::string_view a, std::string_view b) {
  std::string out(a);
  out += b;
  return out;
}

bool stringsEqual(std::string_view a, std::string_view b) {
  return a == b;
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
