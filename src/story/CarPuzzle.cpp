// SPDX-License-Identifier: GPL-2.0-or-later
#include "story/CarPuzzle.h"

#include <array>

#include "platform/Cp437.h"
#include "story/Scenes.h"

namespace kavrek {

namespace {

constexpr std::array<std::string_view, 5> kQuestion = {
    "Sieben Dienst-Wagen stehen hier."_cp,
    "Nur bei einem rattert der Motor. Aber welcher es ist?"_cp,
    ""_cp,
    "(1) Bitte bitte! Einen Tip!"_cp,
    "(2) Ich rate mal."_cp,
};

// Five hints for "4 Tips": the last one draws the conclusion.
constexpr std::array<std::string_view, 9> kHints = {
    "Na schön. Tipps zu geben ist eigentlich nicht meine Aufgabe, aber diesmal war"_cp,
    "das ausnahmsweise so vorgesehen."_cp,
    ""_cp,
    "4 Tips:"_cp,
    "Auf jeden Fall ist einer der am Rande stehenden aus."_cp,
    "Der Wagen rechts von Nr. 3 ist es nicht, der Wagen links von Nr. 5 auch nicht."_cp,
    "Er steht links und rechts von ausgeschalteten Fahrzeugen."_cp,
    "Nr. 6 ist genauso wie Nr. 5"_cp,
    "Nun bleiben nur noch zwei (sie stehen nebeneinander), es wird der rechte sein."_cp,
};

constexpr std::array<std::string_view, 10> kCarList = {
    ""_cp,
    " 1     2     3     4     5    6    7"_cp,
    "1. Dienstwagen 1"_cp,
    "2. Dienstwagen 2"_cp,
    "3. Dienstwagen 3"_cp,
    "4. Dienstwagen 4"_cp,
    "5. Dienstwagen 5"_cp,
    "6. Dienstwagen 6"_cp,
    "7. Dienstwagen 7"_cp,
    ""_cp,
};

constexpr std::string_view kQuestionPrompt = "> "_cp;
constexpr std::string_view kCarPrompt = "Na, welcher Dienstwagen soll es sein? "_cp;

// The car whose engine is running.
constexpr std::string_view kRunningCar = "3"_cp;
const std::array<std::string_view, 6> kOtherCars = {"1"_cp, "2"_cp, "4"_cp, "5"_cp, "6"_cp, "7"_cp};

constexpr std::size_t kLineCount = kQuestion.size() + kHints.size() + kCarList.size() + 2;
const std::array<std::string_view, kLineCount> kAllLines = [] {
  std::array<std::string_view, kLineCount> all{};
  std::size_t n = 0;
  for (std::string_view l : kQuestion) all[n++] = l;
  for (std::string_view l : kHints) all[n++] = l;
  for (std::string_view l : kCarList) all[n++] = l;
  all[n++] = kQuestionPrompt;
  all[n++] = kCarPrompt;
  return all;
}();

template <std::size_t N>
void printLines(Console& con, const std::array<std::string_view, N>& lines) {
  for (std::string_view line : lines) con.printLine(line);
}

}  // namespace

std::span<const std::string_view> carPuzzleLines() {
  return kAllLines;
}

SceneId runCarPuzzle(Game& game) {
  Console& con = game.console;

  bool hints = false;
  for (;;) {
    con.clearScreen();
    con.nameScreen(sceneName(SceneId::CarPuzzle));
    printLines(con, kQuestion);
    const std::string reply = con.readLine(kQuestionPrompt, true);
    // The question goes at once, whatever was answered.
    con.clearScreen();
    if (reply == "1"_cp) {
      hints = true;
      break;
    }
    if (reply == "2"_cp) break;
  }

  if (hints) {
    printLines(con, kHints);
    game.clock.pause(2);
  }
  printLines(con, kCarList);

  for (;;) {
    const std::string reply = con.readLine(kCarPrompt, true);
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
