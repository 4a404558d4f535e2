// SPDX-License-Identifier: GPL-2.0-or-later
// kavrek in the browser: the same game on the web front end. The page's
// script starts it once the player has clicked or pressed a key (browsers
// allow sound only then). The game is written as plain text as it is played,
// as --transcript writes it: the page's announcer says what each wait adds,
// and the page's transcript button hands the whole text to the player. Its
// keys are kept as --record writes them, for the page's recording button;
// started with --replay, it plays the recording the page holds instead, at
// the pace it was played (Esc ends it).
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/messages/Messages.h"
#include "platform/record/RecordingFile.h"
#include "platform/session/Session.h"
#include "platform/web/WebGlue.h"
#include "platform/web/WebPlatform.h"
#include "texts/GameText.h"
#include "top/RunGame.h"

namespace {

kavrek::WebPlatform* thePage = nullptr;
// The session on the page, kept once the game is over: the page's buttons
// still download its transcript then.
std::unique_ptr<kavrek::session::Session> theGame;
std::string theRecording;

// Reads the page's recording file; false with the reason if it is none this
// game can replay.
bool pageRecording(kavrek::record::Recording& out, std::string& error) {
  const double size = kavrek_js_replay_size();
  if (size > static_cast<double>(kavrek::record::kMaxBytes)) {
    error = kavrek::messages::format("larger than any recording (%d MiB)",
                                     static_cast<int>(kavrek::record::kMaxBytes >> 20));
    return false;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  kavrek_js_replay_copy(text.data(), size);
  return kavrek::record::parseRecording(text, out, error) &&
         kavrek::record::canReplay(out.version, KAVREK_VERSION, error);
}

}  // namespace

// The game as plain text so far (UTF-8), for the page's download button.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kavrek_transcript() {
  return thePage != nullptr ? thePage->transcript().c_str() : "";
}

// The race's help in the game in progress: 0 off, else its level (the
// page's switch shows it; pressing the switch sends F2).
extern "C" EMSCRIPTEN_KEEPALIVE int kavrek_help_level() {
  return theGame != nullptr ? theGame->helpLevel() : 0;
}

// The recording of the game so far, as --record writes it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kavrek_recording() {
  return theRecording.c_str();
}

// Whether the page's recording file can be replayed: empty if so, else why
// not (asked before the game is started with it).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kavrek_check_replay() {
  static std::string error;
  error.clear();
  kavrek::record::Recording recording;
  if (pageRecording(recording, error)) error.clear();
  return error.c_str();
}

int main(int argc, char** argv) {
  // The page's setting for the race's help, and a replay, come as the same
  // options as on the command line.
  kavrek::session::Options options;
  options.version = KAVREK_VERSION;
  bool replaying = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    options.assist = options.assist || arg == "--assist";
    replaying = replaying || arg == "--replay";
    if (arg == "--lang" && i + 1 < argc && kavrek::findLanguage(argv[i + 1])) options.language = argv[++i];
  }
  std::string error;
  if (replaying) {
    // Watched at the pace it was played, the speaker heard as it plays.
    if (!pageRecording(options.replay.emplace(), error)) {
      kavrek_js_replay_over(error.c_str(), 0);
      return 1;
    }
    // The language changes the game: a replay has its recording's.
    if (!kavrek::findLanguage(options.replay->language)) {
      error = "the recording's game is in a language this kavrek does not have: '" +
              options.replay->language + "'";
      kavrek_js_replay_over(error.c_str(), 0);
      return 1;
    }
    options.language = options.replay->language;
  } else {
    options.keys.sink = [](const std::string& text) { theRecording += text; };
  }
  options.text.language = options.language;
  const kavrek::GameText& text = *kavrek::findLanguage(options.language);
  kavrek_js_game_language(options.language.c_str());
  auto page = kavrek::openWebPage(error);
  if (!page) {
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }
  kavrek::WebPlatform& web = *page;
  thePage = &web;
  options.transcript.sink = [&web](const std::string& text) { web.write(text); };
  theGame = std::make_unique<kavrek::session::Session>(std::move(options));
  if (!theGame->assemble(std::move(page), nullptr, &web, error)) {
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }
  const int status =
      theGame->play([&text](kavrek::Platform& platform, kavrek::SoundOutput& sound, bool assist) {
        return kavrek::playKavrek(platform, sound, assist, text);
      });
  if (replaying)
    kavrek_js_replay_over(theGame->replayProblem().c_str(), theGame->replayStoppedByKey() ? 1 : 0);
  return status;
}
