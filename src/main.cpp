// SPDX-License-Identifier: GPL-2.0-or-later
// kavrek: a small German text adventure. The options choose only how the
// screen, keyboard and speaker are provided; the game is always the same.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/OpenSound.h"
#include "platform/messages/Messages.h"
#include "platform/plain/PlainPlatform.h"
#include "platform/record/ReplayPlatform.h"
#include "platform/session/Session.h"
#include "platform/terminal/TerminalPlatform.h"
#include "platform/tty/Signals.h"
#include "platform/window/OpenWindow.h"
#include "texts/GameText.h"
#include "top/RunGame.h"

namespace {

namespace msg = kavrek::messages;

// The usage, in the player's language (usage()).
const char* const kUsage = KAVREK_N_(
    "Usage: kavrek [--mute] [--wav FILE] [--window | --plain[=quiet,pictures]]\n"
    "              [--transcript FILE] [--record FILE | --replay FILE [--summary]]\n"
    "              [--assist] [--contrast] [--lang de|en]\n"
    "       kavrek --help | --version\n"
    "\n"
    "Plays Kavrek, a small German text adventure, in this terminal.\n"
    "\n"
    "  --mute              no sound (the game keeps its timing)\n"
    "  --wav FILE          also record what the speaker plays to FILE (16-bit\n"
    "                      mono WAV)\n"
    "  --window            play in a window instead of the terminal (Alt+Enter\n"
    "                      or F11: full screen)\n"
    "  --plain             the game as plain lines of text, for screen readers\n"
    "                      and braille displays; keys from the terminal, or from\n"
    "                      a pipe or file as a script ({Esc}, {Up}, {Down}, ...\n"
    "                      for keys that type nothing)\n"
    "  --plain=quiet       the same without the [Taste] and [Enter] cues and\n"
    "                      the menu's keys\n"
    "  --plain=pictures    the pictures drawn in characters instead of named\n"
    "                      (both: --plain=quiet,pictures)\n"
    "  --transcript FILE   also write the game as plain text to FILE\n"
    "  --record FILE       also write the keys with their timing to FILE, to\n"
    "                      replay the game\n"
    "  --replay FILE       play the game of a recording again (Esc stops it;\n"
    "                      with --plain as fast as it can)\n"
    "  --summary           with --replay: replay as fast as it can, show nothing,\n"
    "                      and print what the game did (its ending, the time\n"
    "                      played, a race's time left and presses); status 0\n"
    "                      only if the recording replays to its end\n"
    "  --assist            the refuelling race's help on from the start: any key\n"
    "                      but Esc fills the tank as much as five presses of A\n"
    "                      and B do (F2 switches the help at any time up to the\n"
    "                      end of the race: stronger, then off)\n"
    "  --contrast          high contrast: every text colour lifted until it\n"
    "                      stands out from its background (4.5:1), each in its\n"
    "                      own colour family (in the window, and in a terminal\n"
    "                      with 24-bit or 256 colours)\n"
    "  --lang de|en        the game in German (its own language, the default) or\n"
    "                      English; the program's messages follow it (a replay:\n"
    "                      the recording's)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n");

const char* usage() {
  return msg::tr(kUsage);
}

// "kavrek: " and the message in the player's language, on standard error.
void say(const std::string& message) {
  std::fprintf(stderr, "kavrek: %s\n", message.c_str());
}

// KAVREK_WAV_GRACE: the milliseconds (0 to 60000) the end of the program
// gives a reader of --wav FILE that has stopped taking the sound; anything
// else keeps the default.
void readWavGrace(kavrek::SoundOptions& sound) {
  const char* text = std::getenv("KAVREK_WAV_GRACE");
  if (!text || !*text) return;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 60000) return;
  sound.closeGrace = ms * (kavrek::kSecond / 1000);
}

struct Options {
  kavrek::SoundOptions sound;
  bool window = false;
  bool plain = false;
  kavrek::plain::WriterOptions text;
  std::string transcript;
  bool assist = false;
  bool contrast = false;
  bool summary = false;
  std::string record;
  std::string replay;
  std::string language{kavrek::record::kGameLanguage};
};

// The tags of the game's languages, for a message: "de, en".
std::string languageTags() {
  std::string out;
  for (const kavrek::GameText* text : kavrek::languages()) {
    if (!out.empty()) out += ", ";
    out += std::string(text->language);
  }
  return out;
}

// The value of a --lang given anywhere among the arguments (the last one
// counts), so that every message, those about the other options too, is in
// the chosen language; empty if none.
std::string chosenLanguage(int argc, char** argv) {
  std::string tag;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--lang" && i + 1 < argc) {
      tag = argv[++i];
    } else if (arg.rfind("--lang=", 0) == 0) {
      tag = arg.substr(7);
    }
  }
  return kavrek::findLanguage(tag) ? tag : std::string();
}

// The values of --plain=: "quiet", "pictures" or both, separated by a comma.
bool plainValues(std::string_view values, kavrek::plain::WriterOptions& text) {
  while (!values.empty()) {
    const auto comma = values.find(',');
    const std::string_view value = values.substr(0, comma);
    if (value == "quiet") {
      text.cues = false;
    } else if (value == "pictures") {
      text.pictures = true;
    } else {
      return false;
    }
    if (comma == std::string_view::npos) break;
    values.remove_prefix(comma + 1);
    if (values.empty()) return false;
  }
  return true;
}

// "--name FILE" or "--name=FILE" at argv[i]; true if it is this option with
// a file name. An empty name (or none at all) is no file: `missing` is set.
bool fileOption(const std::string& name, int argc, char** argv, int& i, std::string& value, bool& missing) {
  const std::string arg = argv[i];
  if (arg == name) {
    if (i + 1 < argc && argv[i + 1][0] != '\0') {
      value = argv[++i];
      return true;
    }
    missing = true;
    return false;
  }
  if (arg.rfind(name + "=", 0) == 0) {
    if (arg.size() > name.size() + 1) {
      value = arg.substr(name.size() + 1);
      return true;
    }
    missing = true;
  }
  return false;
}

// Whether two names given for files name the same one: the same path once
// made absolute and tidied, or the same file on disk (a link to it).
bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code e;
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, e), e);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, e), e);
  return pa == pb;
}

}  // namespace

int main(int argc, char** argv) {
  kavrek::messages::setUp();
  if (const std::string tag = chosenLanguage(argc, argv); !tag.empty())
    kavrek::messages::useLanguage(tag.c_str());
  Options opts;
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bool missing = false;
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("kavrek %s\n", KAVREK_VERSION);
      return 0;
    }
    // Each option once: a second would silently take the place of the first.
    const std::string name = arg.substr(0, arg.find('='));
    if (name.rfind("--", 0) == 0 && !given.insert(name).second) {
      say(msg::format("%s is given twice", name.c_str()));
      std::fputs(usage(), stderr);
      return 2;
    }
    if (arg == "--mute") {
      opts.sound.mute = true;
    } else if (arg == "--window") {
      opts.window = true;
    } else if (arg == "--plain") {
      opts.plain = true;
    } else if (arg.rfind("--plain=", 0) == 0 && arg.size() > 8 && plainValues(arg.substr(8), opts.text)) {
      opts.plain = true;
    } else if (arg == "--assist") {
      opts.assist = true;
    } else if (arg == "--contrast") {
      opts.contrast = true;
    } else if (arg == "--summary") {
      opts.summary = true;
    } else if (fileOption("--lang", argc, argv, i, opts.language, missing)) {
      if (!kavrek::findLanguage(opts.language)) {
        say(msg::format("the game has no language '%s' (it has %s)", opts.language.c_str(),
                        languageTags().c_str()));
        std::fputs(usage(), stderr);
        return 2;
      }
    } else if (fileOption("--transcript", argc, argv, i, opts.transcript, missing) ||
               fileOption("--record", argc, argv, i, opts.record, missing) ||
               fileOption("--replay", argc, argv, i, opts.replay, missing) ||
               fileOption("--wav", argc, argv, i, opts.sound.wavPath, missing)) {
      continue;
    } else {
      if (missing && name == "--lang") {
        say(msg::format("--lang needs a language (%s)", languageTags().c_str()));
      } else if (missing) {
        say(msg::format("%s needs a file name", name.c_str()));
      } else {
        say(msg::format("unknown option '%s'", arg.c_str()));
      }
      std::fputs(usage(), stderr);
      return 2;
    }
  }

  readWavGrace(opts.sound);
  // Two files of the game named the same (a link to it included) would be
  // written over each other, or the recording being replayed emptied.
  const std::pair<const char*, const std::string*> files[] = {
      {"--replay", &opts.replay},
      {"--record", &opts.record},
      {"--transcript", &opts.transcript},
      {"--wav", &opts.sound.wavPath},
  };
  for (std::size_t a = 0; a < std::size(files); ++a) {
    for (std::size_t b = a + 1; b < std::size(files); ++b) {
      if (sameFile(*files[a].second, *files[b].second)) {
        say(msg::format("%s and %s name the same file, %s", files[a].first, files[b].first,
                        files[b].second->c_str()));
        std::fputs(usage(), stderr);
        return 2;
      }
    }
  }
  if (opts.window && opts.plain) {
    say(msg::tr("--window and --plain cannot be used together"));
    std::fputs(usage(), stderr);
    return 2;
  }
  if (!opts.record.empty() && !opts.replay.empty()) {
    say(msg::tr("--record and --replay cannot be used together"));
    std::fputs(usage(), stderr);
    return 2;
  }
  if (opts.summary && opts.replay.empty()) {
    say(msg::tr("--summary needs --replay FILE"));
    std::fputs(usage(), stderr);
    return 2;
  }
  if (opts.summary && opts.window) {
    say(msg::tr("--summary shows no window: it cannot be used with --window"));
    std::fputs(usage(), stderr);
    return 2;
  }
  const bool replaying = !opts.replay.empty();
  // A summary replays as fast as it can, as plain text does, and shows nothing.
  const bool fastReplay = replaying && (opts.plain || opts.summary);
  // Plain text may go anywhere; the screen of the default front end needs a terminal.
  const bool scripted = opts.plain && !replaying && !isatty(STDIN_FILENO);
  if (scripted && !opts.sound.wavPath.empty()) {
    say(msg::tr("--wav records live play only; scripted play is silent"));
    return 2;
  }
  if (fastReplay && !opts.sound.wavPath.empty()) {
    say(msg::tr("--wav records live play only; a replay in plain text is silent"));
    return 2;
  }
  // A recording is read, and refused if it cannot be replayed, before
  // anything else is set up.
  kavrek::session::Options session;
  session.version = KAVREK_VERSION;
  session.assist = opts.assist;
  session.text = opts.text;
  session.transcript.path = opts.transcript;
  session.keys.path = opts.record;
  session.summary = opts.summary;
  session.sayReplay = true;
  if (replaying) {
    std::string why;
    auto& recording = session.replay.emplace();
    if (!kavrek::record::loadRecording(opts.replay, KAVREK_VERSION, recording, why)) {
      say(why);
      return 1;
    }
    // Watched at the pace it was played; in plain text as fast as it can.
    session.paced = !fastReplay;
    // The language changes the game: a replay has its recording's.
    if (!kavrek::findLanguage(recording.language)) {
      say(msg::format("the recording's game is in a language this kavrek does not have: '%s'",
                      recording.language.c_str()));
      return 1;
    }
    opts.language = recording.language;
  }
  // Plain text's own words are in the game's language.
  opts.text.language = opts.language;
  session.text.language = opts.language;
  session.language = opts.language;
  const kavrek::GameText& text = *kavrek::findLanguage(opts.language);
  if (!opts.window && !opts.plain && !opts.summary && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    say(msg::tr("needs a terminal on standard input and output (or use --window or --plain)"));
    return 1;
  }
  if (fastReplay && !opts.summary) {
    // The text goes to standard output as a transcript would.
    session.shown.fd = dup(STDOUT_FILENO);
    if (session.shown.fd < 0) {
      say(msg::format("cannot write to standard output: %s", std::strerror(errno)));
      return 1;
    }
  }
  kavrek::session::Session game(std::move(session));
  // Messages about the sound go beside the game once it is on screen; they
  // come from the sound output's thread, which starts with the game.
  opts.sound.notice = game.noticeSink();
  // A write to a pipe whose reader has gone (plain text, a transcript, a
  // recording) fails and is reported; it never kills the game.
  signal(SIGPIPE, SIG_IGN);

  // The display first: a terminal or window that cannot show the game is
  // refused before any file named on the command line is created or emptied.
  std::string error;
  std::unique_ptr<kavrek::Platform> display;
  kavrek::SoundOutput* sound = nullptr;
  const kavrek::plain::ScriptedPlatform* keysRead = nullptr;  // the session keeps it
  if (fastReplay) {
    display = kavrek::record::noDisplay();
  } else if (scripted) {
    // Scripted play runs on the game's own clock, the speaker with it.
    auto script = std::make_unique<kavrek::plain::ScriptedPlatform>(STDIN_FILENO, STDOUT_FILENO, opts.text);
    sound = script.get();
    keysRead = script.get();
    display = std::move(script);
  } else {
    display = opts.window  ? kavrek::openWindow(error, opts.contrast)
              : opts.plain ? kavrek::plain::openPlainTerminal(opts.text, error)
                           : kavrek::openTerminal(error, opts.contrast);
    if (!display) {
      say(error);
      return 1;
    }
  }
  std::unique_ptr<kavrek::SoundOutput> device;
  if (!scripted && !fastReplay) {
    device = kavrek::openSoundOutput(opts.sound, error);
    if (!device) {
      display->shutdown();
      say(error);
      return 1;
    }
  }
  if (!game.assemble(std::move(display), std::move(device), sound, error)) {
    say(error);
    return 1;
  }
  std::vector<std::string> said;
  int status =
      game.report(game.play([&text](kavrek::Platform& platform, kavrek::SoundOutput& output, bool assist) {
        return kavrek::playKavrek(platform, output, assist, text);
      }),
                  said);
  // The summary on standard output, what went wrong after it on standard error.
  if (opts.summary) std::fputs(game.summary().c_str(), stdout);
  for (const std::string& message : said) say(message);
  if (keysRead != nullptr && !keysRead->scriptError().empty()) {
    say(msg::format("the script of keys is refused at %s", keysRead->scriptError().c_str()));
    status = 1;
  }
  // Asked to end by a signal: everything is closed, and the program ends by
  // that signal, as whoever sent it expects.
  kavrek::tty::endAsAsked();
  return status;
}
