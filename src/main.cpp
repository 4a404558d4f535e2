// kavrek: a small German text adventure. The options choose only how the
// screen, keyboard and speaker are provided; the game is always the same.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/audio/OpenSound.h"
#include "platform/terminal/TerminalPlatform.h"
#include "platform/window/OpenWindow.h"
#include "shell/Game.h"

namespace {

const char* const kUsage =
    "Usage: kavrek [--mute] [--wav FILE] [--window]\n"
    "       kavrek --help | --version\n"
    "\n"
    "Plays Kavrek, a small German text adventure, in this terminal.\n"
    "\n"
    "  --mute        no sound (the game keeps its timing)\n"
    "  --wav FILE    also record what the speaker plays to FILE (16-bit mono WAV)\n"
    "  --window      play in a window instead of the terminal (Alt+Enter or F11: full screen)\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n";

struct Options {
  kavrek::SoundOptions sound;
  bool window = false;
};

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("kavrek %s\n", KAVREK_VERSION);
      return 0;
    }
    if (arg == "--mute") {
      opts.sound.mute = true;
    } else if (arg == "--window") {
      opts.window = true;
    } else if (arg == "--wav" && i + 1 < argc) {
      opts.sound.wavPath = argv[++i];
    } else if (arg.rfind("--wav=", 0) == 0 && arg.size() > 6) {
      opts.sound.wavPath = arg.substr(6);
    } else {
      if (arg == "--wav" || arg == "--wav=") {
        std::fprintf(stderr, "kavrek: --wav needs a file name\n");
      } else {
        std::fprintf(stderr, "kavrek: unknown option '%s'\n", arg.c_str());
      }
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  if (!opts.window && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    std::fprintf(stderr, "kavrek: needs a terminal on standard input and output (or use --window)\n");
    return 1;
  }

  // Messages about the sound go beside the game once it is on screen, and
  // the last one is said again once the display is given back. They come
  // from the sound output's thread, which starts with the game.
  std::mutex noticeMutex;
  std::string notice;
  kavrek::Platform* shownOn = nullptr;
  opts.sound.notice = [&](const std::string& text) {
    std::lock_guard lock(noticeMutex);
    notice = text;
    if (shownOn) shownOn->notice(text);
  };
  std::string error;
  auto sound = kavrek::openSoundOutput(opts.sound, error);
  if (!sound) {
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }

  auto platform = opts.window ? kavrek::openWindow(error) : kavrek::openTerminal(error);
  if (!platform) {
    sound->close();
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }
  {
    std::lock_guard lock(noticeMutex);
    shownOn = platform.get();
  }

  int status = kavrek::playKavrek(*platform, *sound);
  {
    std::lock_guard lock(noticeMutex);
    shownOn = nullptr;
    // Said once the terminal is given back, so that it reads as one line.
    if (!notice.empty()) std::fprintf(stderr, "kavrek: %s\n", notice.c_str());
  }
  if (const std::string failed = sound->recordingError(); !failed.empty()) {
    std::fprintf(stderr, "kavrek: the recording is incomplete: %s\n", failed.c_str());
    if (status == 0) status = 1;
  }
  return status;
}
