// SPDX-License-Identifier: GPL-2.0-or-later
// The one way through the story from the title menu to the filling station
// (replies 3 1 2 2, puzzle 2 and car 3, 1, bear 2), played on the built game
// by a driver that can wait for a text (shows), for a condition (until), type
// (write), press one key and see it taken (press), and read the screen.
#pragma once

namespace kavrek::testing {

// Returns nullptr once the refuelling game's instructions have been pressed
// away, or where the game got stuck.
template <class Driver>
const char* playToFillingStation(Driver& g) {
  struct Step {
    const char* waitFor;
    const char* reply;
  };
  const Step replies[] = {{"Beenden", "\r"},       {"Was nun?", "3\r"},  {"Handeln angesagt", "1\r"},
                          {"(2) Bremsen", "2\r"},  {"Du bremst", "2\r"}, {"Ich rate mal", "2\r"},
                          {"soll es sein?", "3\r"}};
  for (const Step& s : replies) {
    if (!g.shows(s.waitFor)) return s.waitFor;
    g.write(s.reply);
  }
  if (!g.shows("Richtig geratten") || !g.press(' ')) return "puzzle solved";
  if (!g.shows("Willst du geradeaus")) return "stolen car";
  g.write("1\r");
  for (int i = 0; i < 10; ++i) {  // five narration screens, two waits each
    if (i == 0 && !g.until([&] { return !g.screen().shows("Willst du"); })) return "tyre shot";
    if (!g.press(' ')) return "narration";
  }
  if (!g.shows("steht vor euch")) return "bear";
  g.write("2\r");
  if (!g.until([&] { return !g.screen().shows("steht vor euch"); })) return "bear's answer";
  for (int i = 0; i < 4; ++i) {
    if (!g.press(' ')) return "bear's answer and filling station";
  }
  if (!g.shows("A und B")) return "instructions";
  for (int i = 0; i < 3; ++i) {
    if (!g.press(' ')) return "instructions";
  }
  return nullptr;
}

}  // namespace kavrek::testing
