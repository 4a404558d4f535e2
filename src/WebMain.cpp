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
#include "platform/plain/Transcript.h"
#include "platform/record/RecordingPlatform.h"
#include "platform/record/ReplayPlatform.h"
#include "platform/web/WebPlatform.h"
#include "shell/RunGame.h"
#include "texts/GameText.h"

// The recording file the player gave the page, as bytes: its size, and a
// copy of it into `size` bytes at `to`.
EM_JS(double, kavrek_js_replay_size, (), {
  var b = Module['page'].replayBytes();
  return b ? b.length : 0;
});
EM_JS(void, kavrek_js_replay_copy, (char* to, double size),
      { HEAPU8.set(Module['page'].replayBytes().subarray(0, size), to); });
// Tells the page the language the game is played in (a replay's is the
// recording's), before its first screen.
EM_JS(void, kavrek_js_game_language, (const char* tag), { Module['page'].gameLanguage(UTF8ToString(tag)); });
// Tells the page that a replay is over: why it did not fit the game (empty
// when it did), and whether Esc ended it.
EM_JS(void, kavrek_js_replay_over, (const char* problem, int stopped),
      { Module['page'].replayOver(UTF8ToString(problem), stopped != 0); });

namespace {

kavrek::WebPlatform* thePage = nullptr;
// The page and what wraps it, kept once the game is over: the page's
// buttons still download its transcript then.
std::unique_ptr<kavrek::Platform> theGame;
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
  // The page's setting for the race's help, its language, and a replay,
  // come as the same options as on the command line.
  bool assist = false;
  bool replaying = false;
  std::string language(kavrek::record::kGameLanguage);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    assist = assist || arg == "--assist";
    replaying = replaying || arg == "--replay";
    if (arg == "--lang" && i + 1 < argc && kavrek::findLanguage(argv[i + 1])) language = argv[++i];
  }
  std::string error;
  kavrek::record::Recording recording;
  if (replaying) {
    if (!pageRecording(recording, error)) {
      kavrek_js_replay_over(error.c_str(), 0);
      return 1;
    }
    // The race's help and the language change the game: a replay has them
    // as the game had them.
    assist = recording.assist;
    if (!kavrek::findLanguage(recording.language)) {
      error = "the recording's game is in a language this kavrek does not have: '" + recording.language + "'";
      kavrek_js_replay_over(error.c_str(), 0);
      return 1;
    }
    language = recording.language;
  }
  kavrek_js_game_language(language.c_str());
  auto page = kavrek::openWebPage(error);
  if (!page) {
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }
  kavrek::WebPlatform& web = *page;
  thePage = &web;
  std::unique_ptr<kavrek::Platform> shown = std::move(page);
  kavrek::SoundOutput* sound = &web;
  kavrek::record::ReplayPlatform* replay = nullptr;
  if (replaying) {
    // Watched at the pace it was played, the speaker heard as it plays.
    auto r =
        std::make_unique<kavrek::record::ReplayPlatform>(std::move(shown), std::move(recording), true, &web);
    replay = r.get();
    sound = r.get();
    shown = std::move(r);
  }
  kavrek::plain::WriterOptions words;
  words.language = language;
  std::unique_ptr<kavrek::Platform> platform = std::make_unique<kavrek::plain::TranscriptPlatform>(
      std::move(shown), [&web](const std::string& text) { web.write(text); }, words);
  if (!replaying) {
    platform = std::make_unique<kavrek::record::RecordingPlatform>(
        std::move(platform), [](const std::string& text) { theRecording += text; }, KAVREK_VERSION, assist,
        language);
  }
  // The race's help changes the game: it is said where the player looks,
  // and in the transcript, as the native game says it.
  if (assist) {
    platform->notice(
        kavrek::messages::tr("help for the refuelling race is on: any key but Esc counts as five presses"));
  }
  const int status = kavrek::playKavrek(*platform, *sound, assist, *kavrek::findLanguage(language));
  if (replay != nullptr) kavrek_js_replay_over(replay->problem().c_str(), replay->stoppedByKey() ? 1 : 0);
  theGame = std::move(platform);
  return status;
}
