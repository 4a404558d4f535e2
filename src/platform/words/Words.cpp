// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/words/Words.h"

#include <cmath>
#include <cstdio>

#include "platform/Cp437.h"

namespace kavrek::words {

namespace {

std::string utf8(std::string_view cp437Text) {
  return cp437::toUtf8(std::string(cp437Text));
}

// The plural a number "von 50" takes: "50 Litern" (dative), "50 Punkten".
std::string dativePlural(std::string unit) {
  if (unit.empty()) return unit;
  const char last = unit.back();
  if (last != 'n' && last != 's') unit += 'n';
  return unit;
}

}  // namespace

std::string pictureLine(const Picture& picture) {
  return "[Bild: " + utf8(picture.name) + "]";
}

std::string number(float value, int decimals) {
  // The exact stored value, halves away from zero, as the screen's
  // templates round it: the words never say another number than it shows.
  const long double scale = std::pow(10.0L, decimals);
  const long double scaled = static_cast<long double>(value) * scale;
  long double rounded = std::floor(std::fabs(scaled) + 0.5L);
  if (scaled < 0 && rounded != 0) rounded = -rounded;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Lf", decimals, rounded / scale);
  std::string out = buf;
  for (char& c : out) {
    if (c == '.') c = ',';
  }
  return out;
}

std::string secondsWords(float seconds) {
  if (seconds < 0) return {};
  if (seconds <= 0) return "die Zeit ist um";
  if (seconds < 0.5f) return "noch weniger als 1 Sekunde";
  const long whole = std::lround(static_cast<double>(seconds));
  if (whole == 1) return "noch etwa 1 Sekunde";
  return "noch etwa " + std::to_string(whole) + " Sekunden";
}

std::string fieldWords(const Field& field) {
  std::string out = utf8(field.name) + ": " + number(field.value);
  if (field.limit > 0) {
    const bool whole = std::floor(field.limit) == field.limit;
    out += " von " + number(field.limit, whole ? 0 : 1);
    if (!field.unit.empty()) out += " " + dativePlural(utf8(field.unit));
  } else if (!field.unit.empty()) {
    out += " " + utf8(field.unit);
  }
  if (const std::string left = secondsWords(field.seconds); !left.empty()) out += ", " + left;
  return out;
}

std::string fieldsSentence(const std::vector<Field>& fields) {
  std::string out;
  for (const Field& f : fields) {
    if (!out.empty()) out += ". ";
    out += fieldWords(f);
  }
  return out;
}

std::string lineCue(bool number) {
  // (Every line the game asks for wants a number; any other has its prompt.)
  return number ? "[Zahl, dann Enter] " : "";
}

std::string_view askedAgain() {
  return "[Keine der Möglichkeiten: noch einmal]";
}

std::string_view keyCue(Awaiting awaiting) {
  switch (awaiting) {
    case Awaiting::kAnyKey: return "[Taste]";
    case Awaiting::kEnter: return "[Enter]";
    default: return {};
  }
}

}  // namespace kavrek::words
