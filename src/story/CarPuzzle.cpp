#include "story/CarPuzzle.h"

#include <array>

#include "platform/Cp437.h"

namespace kavrek {

namespace {

constexpr std::array<const char*, 5> kQuestion = {
    "Sieben Dienst-Wagen stehen hier.",
    "Nur bei einem rattert der Motor. Aber welcher es ist?",
    "",
    "(1) Bitte bitte! Einen Tip!",
    "(2) Ich rate mal.",
};

// Five hints for "4 Tips": the last one draws the conclusion.
constexpr std::array<const char*, 9> kHints = {
    "Na schön. Tipps zu geben ist eigentlich nicht meine Aufgabe, aber diesmal war",
    "das ausnahmsweise so vorgesehen.",
    "",
    "4 Tips:",
    "Auf jeden Fall ist einer der am Rande stehenden aus.",
    "Der Wagen rechts von Nr. 3 ist es nicht, der Wagen links von Nr. 5 auch nicht.",
    "Er steht links und rechts von ausgeschalteten Fahrzeugen.",
    "Nr. 6 ist genauso wie Nr. 5",
    "Nun bleiben nur noch zwei (sie stehen nebeneinander), es wird der rechte sein.",
};

constexpr std::array<const char*, 10> kCarList = {
    "",
    " 1     2     3     4     5    6    7",
    "1. Dienstwagen 1",
    "2. Dienstwagen 2",
    "3. Dienstwagen 3",
    "4. Dienstwagen 4",
    "5. Dienstwagen 5",
    "6. Dienstwagen 6",
    "7. Dienstwagen 7",
    "",
};

const char* const kQuestionPrompt = "> ";
const char* const kCarPrompt = "Na, welcher Dienstwagen soll es sein? ";

// The car whose engine is running.
const char* const kRunningCar = "3";
const std::array<const char*, 6> kOtherCars = {"1", "2", "4", "5", "6", "7"};

constexpr std::size_t kLineCount = kQuestion.size() + kHints.size() + kCarList.size() + 2;
const std::array<const char*, kLineCount> kAllLines = [] {
  std::array<const char*, kLineCount> all{};
  std::size_t n = 0;
  for (const char* l : kQuestion) all[n++] = l;
  for (const char* l : kHints) all[n++] = l;
  for (const char* l : kCarList) all[n++] = l;
  all[n++] = kQuestionPrompt;
  all[n++] = kCarPrompt;
  return all;
}();

template <std::size_t N>
void printLines(Console& con, const std::array<const char*, N>& lines) {
  for (const char* line : lines) con.printLine(cp437::fromUtf8(line));
}

}  // namespace

std::span<const char* const> carPuzzleLines() {
  return kAllLines;
}

SceneId runCarPuzzle(Game& game) {
  Console& con = game.console;

  bool hints = false;
  for (;;) {
    con.clearScreen();
    printLines(con, kQuestion);
    const std::string reply = con.readLine(kQuestionPrompt);
    // The question goes at once, whatever was answered.
    con.clearScreen();
    if (reply == "1") {
      hints = true;
      break;
    }
    if (reply == "2") break;
  }

  if (hints) {
    printLines(con, kHints);
    game.clock.pause(2);
  }
  printLines(con, kCarList);

  for (;;) {
    const std::string reply = con.readLine(cp437::fromUtf8(kCarPrompt));
    if (reply == kRunningCar) return SceneId::PuzzleSolved;
    for (const char* car : kOtherCars) {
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
