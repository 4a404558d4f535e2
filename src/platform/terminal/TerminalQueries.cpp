// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/TerminalQueries.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/clock/DayClock.h"

namespace kavrek::term {
namespace {

// Guesses a terminal's colour depth from its environment strings, builds the bytes that question
// the terminal itself, and interprets its replies. startQueries writes the questions; the replies
// come back as parsed inputs, and Answers::take reports the first sign of each ability once, using
// reportsDirectColour to judge status reports. readUntilAttributes is the waiting path: it feeds
// bytes to the parser until a device-attributes input appears.
bool contains(const char* s, const char* what) {
  return s != nullptr && std::strstr(s, what) != nullptr;
}

// The parameters of an SGR split at ';' and ':' alike, each as its digits
// ("" for an empty one).
std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The loop runs one step past the end so that the last field is closed without a separator.
  // "38:2::1" gives "38", "2", "" and "1"; an empty string gives one empty field.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ';' || s[i] == ':') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool isNumber(std::string_view f, int n) {
  // Leading zeros are the same number.
  while (f.size() > 1 && f[0] == '0') f.remove_prefix(1);
  // Comparing text rather than parsing means that an overlong field cannot overflow, and an empty
  // field equals no number.
  return f == std::to_string(n);
}

}  // namespace

ColourMode coloursFromEnvironment(const char* term, const char* colourTerm) {
  if (contains(colourTerm, "truecolor") || contains(colourTerm, "24bit")) return ColourMode::TrueColour;
  if (contains(term, "256color")) return ColourMode::Palette256;
  return ColourMode::Ansi16;
}

bool isLinuxConsole(const char* term) {
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

std::string startQueries(bool probeColour) {
  std::string out;
  if (probeColour) {
    // The colour must be set before the request, or the report would not hold it; the reset
    // afterwards keeps it off later output.
    out += "\x1b[38;2;" + std::to_string(kProbeRed) + ';' + std::to_string(kProbeGreen) + ';' +
           std::to_string(kProbeBlue) + 'm';
    out += "\x1bP$qm\x1b\\";
    out += "\x1b[0m";
  }
  out += "\x1b[?u\x1b[c";
  return out;
}

bool reportsDirectColour(std::string_view report) {
  // "1$r" then the SGR's parameters, then its final 'm'.
  if (report.substr(0, 3) != "1$r" || report.size() < 4 || report.back() != 'm') return false;
  // Drops the three bytes in front and the final 'm': "1$r0;38;2;1;2;3m" leaves "0;38;2;1;2;3".
  const std::vector<std::string_view> f = fields(report.substr(3, report.size() - 4));
  for (std::size_t i = 0; i + 4 < f.size(); ++i) {
    if (!isNumber(f[i], 38) || !isNumber(f[i + 1], 2)) continue;
    std::size_t rgb = i + 2;
    // The colon form may carry a colour space before red (empty or 0).
    if (f.size() > i + 5 && !isNumber(f[rgb], kProbeRed) && (f[rgb].empty() || isNumber(f[rgb], 0))) ++rgb;
    // The bound is checked again because rgb may have moved one field on, past what the loop
    // condition covers.
    if (rgb + 2 < f.size() && isNumber(f[rgb], kProbeRed) && isNumber(f[rgb + 1], kProbeGreen) &&
        isNumber(f[rgb + 2], kProbeBlue))
      return true;
  }
  return false;
}

Answers::News Answers::take(const Input& in) {
  switch (in.kind) {
    case Input::Kind::KeyboardFlags:
      if (keyboardProtocol_) return News::None;
      keyboardProtocol_ = true;
      return News::KeyboardProtocol;
    case Input::Kind::StatusReport:
      // A report without the probe's colour changes nothing, so a later one can still confirm it.
      if (directColour_ || !reportsDirectColour(in.text)) return News::None;
      directColour_ = true;
      return News::DirectColour;
    case Input::Kind::DeviceAttributes:
      if (attributesSeen_) return News::None;
      attributesSeen_ = true;
      return News::Attributes;
    default: return News::None;
  }
}

bool readUntilAttributes(int fd, KeyParser& parser, Nanos timeout, std::vector<Input>& inputs) {
  // The end is fixed once, so interrupted waits and unrelated input do not lengthen the timeout.
  const Nanos end = monotonicNow() + timeout;
  for (;;) {
    const Nanos t = monotonicNow();
    if (t >= end) return false;
    pollfd p{fd, POLLIN, 0};
    const Nanos left = end - t;
    const timespec ts{static_cast<time_t>(left / kSecond), static_cast<long>(left % kSecond)};
    const int ready = ppoll(&p, 1, &ts, nullptr);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (!(p.revents & POLLIN)) return false;  // hung up
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    // The caller's vector may already hold inputs; an older attributes answer among them must not
    // end this wait.
    const std::size_t from = inputs.size();
    parser.feed(std::string_view(buf, static_cast<std::size_t>(n)), t, inputs);
    for (std::size_t i = from; i < inputs.size(); ++i) {
      if (inputs[i].kind == Input::Kind::DeviceAttributes) return true;
    }
  }
}

}  // namespace kavrek::term
