// SPDX-License-Identifier: GPL-2.0-or-later
// kavrek in the browser: the same game on the web front end. The page's
// script starts it once the player has clicked or pressed a key (browsers
// allow sound only then). The game is written as plain text as it is played,
// as --transcript writes it: the page's announcer says what each wait adds,
// and the page's transcript button hands the whole text to the player.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/messages/Messages.h"
#include "platform/plain/Transcript.h"
#include "platform/web/WebPlatform.h"
#include "shell/RunGame.h"

namespace {

kavrek::WebPlatform* thePage = nullptr;

}  // namespace

// The transcript of the game so far (UTF-8), for the page's download button.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kavrek_transcript() {
  return thePage != nullptr ? thePage->transcript().c_str() : "";
}

int main(int argc, char** argv) {
  // The page's setting for the race's help comes as the same option as on
  // the command line.
  bool assist = false;
  for (int i = 1; i < argc; ++i) assist = assist || std::string(argv[i]) == "--assist";
  std::string error;
  auto page = kavrek::openWebPage(error);
  if (!page) {
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }
  kavrek::WebPlatform& web = *page;
  thePage = &web;
  kavrek::plain::TranscriptPlatform written(std::move(page),
                                            [&web](const std::string& text) { web.write(text); });
  // The race's help changes the game: it is said where the player looks,
  // and in the transcript, as the native game says it.
  if (assist) {
    written.notice(kavrek::messages::tr(
        "help for the refuelling race is on: any key but Esc fills as much as five presses do"));
  }
  return kavrek::playKavrek(written, web, assist);
}
