// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/TitleMenu.h"

#include <vector>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace kavrek {

// The title word in large letters. "Kavrek" has no letters that reach below
// the line, so of the two rows beneath it the last draws a car's underside
// with its wheels instead.
// clang-format off
const std::array<const char*, 8> kBanner = {
    " _   __                                _    ",
    "| | / /                               | |   ",
    "| |/ /    __ _  __    __  _ __   ___  | | __",
    "|   (    / _` | \\ \\  / / | `__| / _ \\ | |/ /",
    "| |\\ \\  | (_| |  \\ \\/ /  | |   |  __/ |   ( ",
    "|_| \\_\\  \\__,_|   \\__/   |_|    \\___| |_|\\_\\",
    "                                            ",
    " `\\__(_)__________________________(_)__/    ",
};
// clang-format on

namespace {

const char* const kTitleWord = "Kavrek";
// The menu's rows, for its entries in order (their words are the
// language's: marked in colour 15, the others in 14).
constexpr std::array<int, 3> kItemRows = {12, 14, 16};

void drawTitleWord(Console& con, int colour) {
  con.moveCursor(2, 30);
  con.setColours(colour);
  con.printLine(kTitleWord);
}

}  // namespace

Next runTitleMenu(Game& game) {
  Console& con = game.console;
  con.clearScreen();
  con.nameScreen("TitleMenu");
  con.hideCursor();
  int menuSelection = 1;

  con.setColours(15);
  for (const char* line : kBanner) con.printLine(line);
  drawTitleWord(con, 9);
  // The title word is part of the picture; the menu's heading is not.
  con.namePicture(game.text.title.pictureName, 1, static_cast<int>(kBanner.size()));
  con.moveCursor(7, 10);
  con.setColours(15);
  con.printLine(game.text.title.heading);

  std::vector<std::string> entries;
  for (const MenuEntry& item : game.text.title.entries) entries.emplace_back(item.name);
  con.setChoices(std::move(entries));

  const Console::Awaits choosing(con, Awaiting::kMenu);
  for (;;) {
    // Red for one pass, light blue for two.
    game.flashPhase += 1;
    if (game.flashPhase == 1) {
      drawTitleWord(con, 4);
    } else if (game.flashPhase == 2) {
      drawTitleWord(con, 9);
    } else if (game.flashPhase > 2) {
      game.flashPhase = 0;
    }

    const std::string key = con.pollKey();
    if (key == keys::kUp) menuSelection -= 1;
    if (key == keys::kDown) menuSelection += 1;
    if (menuSelection > 3) menuSelection = 3;
    if (menuSelection < 1) menuSelection = 1;

    for (int i = 0; i < 3; ++i) {
      const MenuEntry& item = game.text.title.entries[static_cast<std::size_t>(i)];
      const bool marked = menuSelection == i + 1;
      con.moveCursor(kItemRows[static_cast<std::size_t>(i)], 10);
      con.setColours(marked ? 15 : 14);
      con.printLine(marked ? item.marked : item.plain);
      if (marked) con.setHighlight(item.name);
    }

    if (key == keys::kEnter) break;
    game.clock.delay(0.1f);
  }

  con.clearScreen();
  switch (menuSelection) {
    case 3: return Next::Quit;
    case 2: return Next::InfoScreen;
    default: return Next::Story;
  }
}

}  // namespace kavrek
