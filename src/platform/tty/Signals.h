// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal while the game has it: raw mode, and the signals. Every
// signal that would end the program first gives the terminal back; a stop
// gives it back, stops the whole job and takes the terminal again on
// continuing; a resize, a continue and a hang-up are passed to the game's
// thread through a pipe that its wait polls. What the handlers touch lives
// here and nowhere else.
#pragma once

#include <termios.h>

#include <span>
#include <string>
#include <string_view>

namespace kavrek::tty {

// What the handlers told the game's thread since it last asked.
struct SignalNews {
  bool resized = false;
  bool continued = false;
  bool hungUp = false;
  // Asked to end from outside (SIGTERM, SIGINT, SIGQUIT, SIGUSR1 ...): the
  // terminal is given back already; the game ends as on a hang-up, its
  // files closed whole, and the program then ends by that signal.
  bool endRequested = false;
};

// Takes the terminal's settings to put back and the bytes that put its
// display back (colours, cursor, line wrapping), makes the pipe and installs
// the handlers. False with a reason in `error` when the pipe cannot be made.
// `display` false: the terminal only gives keys (the plain-text front end):
// its output is left as it was, and giving it back writes nothing to
// standard output.
bool startSignals(const termios& saved, std::string_view restoreBytes, std::string& error,
                  bool display = true);
// For a front end that is no terminal (the window): a hang-up and the
// requests to end are taken as the terminal takes them, told through the
// pipe (hungUp, endRequested), and the program then ends by the signal
// (endAsAsked()); no terminal is touched. False with a reason when the pipe
// cannot be made.
bool startEndingSignals(std::string& error);
// Puts the handlers found at start back and closes the pipe.
void stopSignals();

// The pipe's end to poll: readable once a handler has news.
int signalPipe();
// True when a handler wrote to the pipe since it was last read.
bool signalPending();
// Reads everything the pipe holds. Call it when it is readable (poll says
// so or signalPending() is true), never on the off chance.
SignalNews readSignalNews();

// Puts the terminal in the game's mode: keys one by one, unechoed, and no
// signals from the keyboard (Ctrl+C and Ctrl+Z come as keys); with a
// display, output untranslated too.
void enterRaw();
// The terminal is in the game's mode (raw, keyboard protocol flags maybe
// pushed, the cursor hidden, no line wrapping).
bool isRaw();
// The keyboard protocol's flags are pushed: giving the terminal back pops
// them. Cleared when nobody is there to receive the pop.
void setFlagsPushed(bool pushed);
bool flagsPushed();
// The terminal's title was pushed on its title stack: giving the terminal
// back pops it.
void setTitlePushed(bool pushed);
bool titlePushed();

// Writes bytes of the game's screen, only while the terminal is the game's.
// A signal that gives the terminal back in the middle of it (from this
// thread, between the write's pieces, or from another) has its restore
// written once more afterwards, so nothing of a frame is left after it.
// False once the terminal has gone away.
bool writeScreen(std::string_view bytes);

// Gives the terminal back: the flags popped, the display's state and the
// saved settings restored. Does nothing unless enterRaw() came first.
// Async-signal-safe; the handlers call it.
void restoreTerminal();

// True when a stop can stop anything: whoever started the game does not
// ignore stops, and a shell with job control is there to take the terminal
// (the game's process group is not orphaned, as under setsid or a terminal
// started with the game as its command, where the kernel discards stops).
bool canStop();
// Ctrl+Z: gives the terminal back and stops the game's whole job, as the
// terminal's own Ctrl+Z would (a pipeline stops together and the shell
// gives its prompt). Returns once continued, the terminal raw again; the
// front end then hears of the continue through the pipe and redraws. Does
// nothing, the terminal kept raw, when canStop() is false.
void stopJob();

// The signals whose default action ends the process, as signal(7) lists
// them (the real-time signals included), and which of them are faults of
// the program itself rather than requests from outside.
std::span<const int> endingSignals();
bool isFault(int sig);

// The signal that asked the game to end (0 if none came). Once the game
// has ended and its files are closed, endAsAsked() ends the program by it,
// as the signal itself would have, so that whoever sent it sees it so.
// A second request, or a game that has not ended a few seconds after the
// first, ends the program at once.
int endingRequest();
void endAsAsked();

}  // namespace kavrek::tty
