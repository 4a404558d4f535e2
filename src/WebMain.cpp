// SPDX-License-Identifier: GPL-2.0-or-later
// kavrek in the browser: the same game on the web front end. The page's
// script starts it once the player has clicked or pressed a key (browsers
// allow sound only then).
#include <cstdio>
#include <string>

#include "platform/web/WebPlatform.h"
#include "shell/RunGame.h"

int main() {
  std::string error;
  auto page = kavrek::openWebPage(error);
  if (!page) {
    std::fprintf(stderr, "kavrek: %s\n", error.c_str());
    return 1;
  }
  return kavrek::playKavrek(*page, *page);
}
