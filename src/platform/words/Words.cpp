// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/words/Words.h"

#include <cmath>
#include <cstdio>

#include "platform/Cp437.h"

namespace kavrek::words {

namespace {

// Plain text's own words in one language.
struct Vocabulary {
  std::string_view picture;  // "[Bild: ...]"
  std::string_view of;       // "12,3 von 50"
  char decimal;
  bool dative;  // "von 50 Litern": the unit takes the dative plural
  std::string_view key;
  std::string_view deleted;
  std::string_view space;
};

// Both tables are filled by position, so a new field must go into the same place in the struct and
// in each of them.
constexpr Vocabulary kGerman = {"Bild", "von", ',', true, "[Taste]", "gelöscht", "Leerzeichen"};
constexpr Vocabulary kEnglish = {"Picture", "of", '.', false, "[Key]", "deleted", "space"};

// Only the exact tag "en" gives English; "EN" or "en-GB" falls back to German. Functions below
// that compare the tag themselves use the same test, so one sentence never mixes languages.
const Vocabulary& vocabulary(std::string_view language) {
  return language == "en" ? kEnglish : kGerman;
}

// For names, units and menu entries, which arrive in code page 437. The literals in this file are
// already UTF-8 and must not pass through here.
std::string utf8(std::string_view cp437Text) {
  return cp437::toUtf8(std::string(cp437Text));
}

// The plural a number "von 50" takes: "50 Litern" (dative), "50 Punkten".
std::string dativePlural(std::string unit) {
  // back() on an empty string is undefined.
  if (unit.empty()) return unit;
  const char last = unit.back();
  // "Liter" becomes "Litern", while "Punkten" or a unit ending in s stays as it is.
  if (last != 'n' && last != 's') unit += 'n';
  return unit;
}

}  // namespace

std::string pictureLine(const Picture& picture, std::string_view language) {
  return "[" + std::string(vocabulary(language).picture) + ": " + utf8(picture.name) + "]";
}

std::string number(float value, int decimals, std::string_view language) {
  // The exact stored value, halves away from zero, as the screen's
  // templates round it: the words never say another number than it shows.
  const long double scale = std::pow(10.0L, decimals);
  const long double scaled = static_cast<long double>(value) * scale;
  // Rounding works on the magnitude, so halves move away from zero on both sides: 0.25 with one
  // decimal gives 2.5, then 3, printed as 0.3.
  long double rounded = std::floor(std::fabs(scaled) + 0.5L);
  // The sign returns only for a nonzero result: -0.04 with one decimal rounds to 0 and reads
  // "0.0", not "-0.0".
  if (scaled < 0 && rounded != 0) rounded = -rounded;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Lf", decimals, rounded / scale);
  std::string out = buf;
  for (char& c : out) {
    // Expects snprintf to have written a point, as it does in the "C" numeric locale.
    if (c == '.') c = vocabulary(language).decimal;
  }
  return out;
}

std::string secondsWords(float seconds, std::string_view language) {
  const bool en = language == "en";
  // A negative value marks a field without a countdown; fieldWords then adds nothing.
  if (seconds < 0) return {};
  if (seconds <= 0) return en ? "time is up" : "die Zeit ist um";
  // From 0.5 on, lround gives at least 1, so "about 0 seconds" cannot occur.
  if (seconds < 0.5f) return en ? "less than 1 second left" : "noch weniger als 1 Sekunde";
  const long whole = std::lround(static_cast<double>(seconds));
  if (whole == 1) return en ? "about 1 second left" : "noch etwa 1 Sekunde";
  return en ? "about " + std::to_string(whole) + " seconds left"
            : "noch etwa " + std::to_string(whole) + " Sekunden";
}

std::string fieldWords(const Field& field, std::string_view language) {
  const Vocabulary& v = vocabulary(language);
  std::string out = utf8(field.name) + ": " + number(field.value, 1, language);
  // A limit of zero or less means none. The dative belongs to "von" alone, so without a limit the
  // unit stays unchanged: "12,3 Liter", but "12,3 von 50 Litern".
  if (field.limit > 0) {
    // A whole limit is told without decimals, 50 as "50", but 49.5 as "49,5".
    const bool whole = std::floor(field.limit) == field.limit;
    out += " " + std::string(v.of) + " " + number(field.limit, whole ? 0 : 1, language);
    if (!field.unit.empty()) out += " " + (v.dative ? dativePlural(utf8(field.unit)) : utf8(field.unit));
  } else if (!field.unit.empty()) {
    out += " " + utf8(field.unit);
  }
  if (const std::string left = secondsWords(field.seconds, language); !left.empty()) out += ", " + left;
  return out;
}

std::string fieldsSentence(const std::vector<Field>& fields, std::string_view language) {
  std::string out;
  for (const Field& f : fields) {
    // Separates fields only; the last gets no full stop.
    if (!out.empty()) out += ". ";
    out += fieldWords(f, language);
  }
  return out;
}

std::string lineCue(bool number, std::string_view language) {
  // (Every line the game asks for wants a number; any other has its prompt.)
  if (!number) return "";
  return language == "en" ? "[Number, then Enter] " : "[Zahl, dann Enter] ";
}

std::string_view askedAgain(std::string_view language) {
  return language == "en" ? "[None of the choices: once more]" : "[Keine der Möglichkeiten: noch einmal]";
}

std::string menuLine(const std::vector<std::string>& choices, std::string_view chosen, bool keys,
                     std::string_view language) {
  if (choices.empty()) return {};
  const bool en = language == "en";
  std::string out = en ? "[Menu: " : "[Menü: ";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) out += ", ";
    out += utf8(choices[i]);
  }
  if (!chosen.empty()) out += (en ? "; chosen: " : "; gewählt: ") + utf8(chosen);
  if (keys) out += en ? "; arrow keys choose, Enter takes" : "; Pfeiltasten wählen, Enter nimmt";
  return out + "]";
}

std::string chosenLine(std::string_view chosen, std::string_view language) {
  return (language == "en" ? "[chosen: " : "[gewählt: ") + utf8(chosen) + "]";
}

// The returned views point at string literals, so they stay valid after the call.
std::string_view keyCue(Awaiting awaiting, std::string_view language) {
  switch (awaiting) {
    case Awaiting::kAnyKey: return vocabulary(language).key;
    case Awaiting::kEnter: return "[Enter]";
    default: return {};
  }
}

std::string deletedWords(std::string_view removedUtf8, bool blanks, std::string_view language) {
  const Vocabulary& v = vocabulary(language);
  // With blanks set, removedUtf8 is ignored; otherwise it goes in unconverted, being UTF-8
  // already.
  return "[" + std::string(v.deleted) + ": " + std::string(blanks ? v.space : removedUtf8) + "]";
}

}  // namespace kavrek::words
