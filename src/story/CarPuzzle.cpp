// SPDX-License-Identifier: GPL-2.0-or-later
#include "story/CarPuzzle.h"

#include <array>

#include "platform/Cp437.h"
#include "story/Scenes.h"

namespace kavrek {

namespace {

// The car whose engine is running.
constexpr std::string_view kRunningCar = "3"_cp;
// Together with kRunningCar these cover 1 to 7. Replies are compared as whole strings, so "03" or
// an empty reply counts as no car and is asked for again.
const std::array<std::string_view, 6> kOtherCars = {"1"_cp, "2"_cp, "4"_cp, "5"_cp, "6"_cp, "7"_cp};

// A template because the tables hold 5, 9 and 10 lines, and each length is an array type of its
// own.
template <std::size_t N>
void printLines(Console& con, const std::array<std::string_view, N>& lines) {
  for (std::string_view line : lines) con.printLine(line);
}

}  // namespace

SceneId runCarPuzzle(Game& game) {
  Console& con = game.console;
  const PuzzleText& text = game.text.puzzle;

  bool hints = false;
  for (;;) {
    con.clearScreen();
    con.nameScreen(sceneName(SceneId::CarPuzzle));
    printLines(con, text.question);
    const std::string reply = con.readLine(text.questionPrompt, true);
    // The question goes at once, whatever was answered.
    con.clearScreen();
    if (reply == "1"_cp) {
      hints = true;
      break;
    }
    if (reply == "2"_cp) break;
  }

  if (hints) {
    printLines(con, text.hints);
    game.clock.pause(2);
  }
  printLines(con, text.cars);

  for (;;) {
    const std::string reply = con.readLine(text.carPrompt, true);
    if (reply == kRunningCar) return SceneId::PuzzleSolved;
    for (std::string_view car : kOtherCars) {
      if (reply == car) return SceneId::WrongCar;
    }
    // No car number: blank the prompt's row and ask again on it. The line
    // input has left the cursor in column 1 of the row below.
    con.moveCursor(con.cursorRow() - 1);
    con.printLine(repeatedString(79, ' '));
    con.moveCursor(con.cursorRow() - 1);
  }
}

}  // namespace kavrek
