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

#include "platform/plain/Transcript.h"
#include "platform/web/WebPlatform.h"
#include "shell/RunGame.h"

namespace {

// In the page's own memory: nothing reaches the player's disk unless asked.
constexpr const char* kTranscriptFile = "/kavrek-transcript.txt";

}  // namespace

// The transcript of the game so far (UTF-8), for the page's download button.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kavrek_transcript() {
  static std::string text;
  text.clear();
  if (std::FILE* f = std::fopen(kTranscriptFile, "rb")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text.c_str();
}

int main() {
  std::string error;
  auto page = kavrek::openWebPage(error);
  if (!page) {
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }
  kavrek::WebPlatform& sound = *page;
  const int fd = kavrek::plain::openTranscriptFile(kTranscriptFile, error);
  if (fd < 0) {
    // Without its transcript the game still plays, only silent to the
    // announcer.
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return kavrek::playKavrek(*page, sound);
  }
  page->followTranscript(kTranscriptFile);
  kavrek::plain::TranscriptPlatform written(std::move(page), fd);
  return kavrek::playKavrek(written, sound);
}
