// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/messages/Messages.h"

#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <langinfo.h>
#include <libintl.h>
#endif

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kavrek::messages {

#ifdef __EMSCRIPTEN__

// In the browser the page's catalogue (messages.js, made from po/) has the
// messages of the game's side too, and the page picks the language: a
// message is asked of the page once and kept.
extern "C" char* kavrek_js_translate(const char* english);

void setUp() {}

void useLanguage(const char* tag) {
  (void)tag;
}

const char* tr(const char* english) {
  static std::map<std::string, std::string, std::less<>> said;
  auto it = said.find(std::string_view(english));
  if (it == said.end()) {
    char* text = kavrek_js_translate(english);
    it = said.emplace(english, text != nullptr ? text : english).first;
    std::free(text);
  }
  return it->second.c_str();
}

// The page's catalogue has a counted message's forms under the English
// ones, for a language that counts as English does (German).
const char* trCount(const char* one, const char* other, unsigned long count) {
  return tr(count == 1 ? one : other);
}

#else

namespace {

constexpr const char* kDomain = "kavrek";

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder the running program lies in ("" if it cannot be told).
std::string programFolder() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string localeFolder() {
  const std::string here = programFolder();
  if (!here.empty()) {
    // An installed program: share/locale below its own prefix.
    const std::string installed = here + "/" + KAVREK_LOCALEDIR_FROM_PROGRAM;
    if (isFile(installed + "/de/LC_MESSAGES/kavrek.mo")) return installed;
    // A build tree: the translations the build made, beside the program.
    if (isFolder(here + "/locale")) return here + "/locale";
  }
  return KAVREK_LOCALEDIR;
}

}  // namespace

void setUp() {
  std::setlocale(LC_ALL, "");
  // The game prints its litres and seconds with a decimal point, whatever
  // the player's locale says about numbers.
  std::setlocale(LC_NUMERIC, "C");
  // Everything the program writes is UTF-8 (the terminal, plain text, the
  // window's title, which X takes in the characters of this locale): in a
  // locale of another character set (LANG=C), its characters are UTF-8's.
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || (std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "utf8") != 0)) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  ::bindtextdomain(kDomain, localeFolder().c_str());
  // Messages go to a UTF-8 terminal, window title or file, whatever the
  // locale's own character set.
  ::bind_textdomain_codeset(kDomain, "UTF-8");
}

// The player chose English: the messages as written.
static bool untranslated = false;

void useLanguage(const char* tag) {
  untranslated = std::strcmp(tag, "en") == 0;
  if (untranslated) return;
  // gettext takes LANGUAGE first, but not in the C locale, which knows no
  // language at all: there the messages get one that does.
  ::setenv("LANGUAGE", tag, 1);
  const char* current = std::setlocale(LC_MESSAGES, nullptr);
  if (current && (std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0))
    std::setlocale(LC_MESSAGES, "C.UTF-8");
}

const char* tr(const char* english) {
  if (untranslated) return english;
  return ::dgettext(kDomain, english);
}

const char* trCount(const char* one, const char* other, unsigned long count) {
  return ::dngettext(kDomain, one, other, count);
}

#endif

std::string formatTranslated(const char* translated, ...) {
  va_list args;
  va_start(args, translated);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, translated, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), translated, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace kavrek::messages
