// SPDX-License-Identifier: GPL-2.0-or-later
// Forced into every file of the game core (screens and services). The game
// reaches the world only through its platform: it reads time and sleeps
// through the platform's clock and wait, shows everything through the
// console, leaves files to the front ends, and never ends the process itself
// (every way out returns to the loop, which hands the exit status to main).
//
// Each call below is refused where the core makes it, with what to use
// instead. A function is refused in its function-like form only (the name
// followed by "("): a member or a variable called time, read or write
// compiles, and so does s.time or s.read; a function of such a name (a
// method read() too) does not, since the preprocessor cannot tell its
// declaration from the call, so name it otherwise. The library's types that
// reach past the platform (its clocks, file streams, filesystem and standard
// streams) are refused by name, as using them at all is the fault. What the
// preprocessor cannot see (a function's address taken, &::write) the build
// checks in the core's compiled objects: tests/layers lists the symbols they
// must not use (CheckCoreSymbols.cmake).
//
// The standard headers that use these names come first, so the library's
// own uses (a mutex's timed lock on steady_clock, a thread's terminate,
// unistd.h's write reached through <atomic> and <thread>, a stream's read
// and write) are already read when the names are taken away: a core file may
// include any of them. A standard header not listed here that uses one of
// the names is refused where the core includes it; add it to the list if the
// game needs it.
//
// Only whole headers that belong to a front end (SDL, the terminal, poll,
// signals) are refused by name of the header: the core's include path holds
// stand-ins for them that stop the build at the #include line, since a
// header cannot be refused from here, and a refused header takes all its
// types and constants with it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <thread>

#define KAVREK_CORE_PRAGMA(text) _Pragma(#text)
// Refuses what follows with a message; the name stays in place, so the
// refusal is the only error the line gives.
#define KAVREK_CORE_REFUSES(why) KAVREK_CORE_PRAGMA(GCC error why)

// Ending the process: return Next::Quit (or let the wait report the end)
// and the loop gives the display back and the status to main.
#define exit(...)                                                                             \
  KAVREK_CORE_REFUSES("exit: the game never ends the process; return Next::Quit to the loop") \
  exit(__VA_ARGS__)
#define _exit(...) KAVREK_CORE_REFUSES("_exit: never; return Next::Quit to the loop") _exit(__VA_ARGS__)
#define _Exit(...) KAVREK_CORE_REFUSES("_Exit: never; return Next::Quit to the loop") _Exit(__VA_ARGS__)
#define quick_exit(...) \
  KAVREK_CORE_REFUSES("quick_exit: never; return Next::Quit to the loop") quick_exit(__VA_ARGS__)
#define abort(...) KAVREK_CORE_REFUSES("abort: never; return Next::Quit to the loop") abort(__VA_ARGS__)
#define terminate(...) \
  KAVREK_CORE_REFUSES("terminate: never; return Next::Quit to the loop") terminate(__VA_ARGS__)

// Other programs and the environment: the options in main choose the front
// end; the game does not look around.
#define system(...) KAVREK_CORE_REFUSES("system: the game starts no program") system(__VA_ARGS__)
#define popen(...) KAVREK_CORE_REFUSES("popen: the game starts no program") popen(__VA_ARGS__)
#define getenv(...) \
  KAVREK_CORE_REFUSES("getenv: the game reads no environment; main passes what it needs") getenv(__VA_ARGS__)
#define secure_getenv(...) \
  KAVREK_CORE_REFUSES("secure_getenv: the game reads no environment") secure_getenv(__VA_ARGS__)
#define setenv(...) KAVREK_CORE_REFUSES("setenv: the game changes no environment") setenv(__VA_ARGS__)
#define unsetenv(...) KAVREK_CORE_REFUSES("unsetenv: the game changes no environment") unsetenv(__VA_ARGS__)
#define putenv(...) KAVREK_CORE_REFUSES("putenv: the game changes no environment") putenv(__VA_ARGS__)

// Time: the game's clock is the platform's (GameClock reads Platform::now
// in whole ticks); waiting is Platform::wait, reached through GameClock's
// pause and delay (Console::pumpUntil), so virtual time in tests sees every
// wait.
#define time(...) KAVREK_CORE_REFUSES("time: read the game's clock through GameClock") time(__VA_ARGS__)
#define steady_clock KAVREK_CORE_REFUSES("steady_clock: read the game's clock through GameClock") steady_clock
#define system_clock KAVREK_CORE_REFUSES("system_clock: read the game's clock through GameClock") system_clock
#define high_resolution_clock \
  KAVREK_CORE_REFUSES("high_resolution_clock: read the game's clock through GameClock") high_resolution_clock
#define sleep_for(...) \
  KAVREK_CORE_REFUSES("sleep_for: wait through GameClock (pause, delay)") sleep_for(__VA_ARGS__)
#define sleep_until(...) \
  KAVREK_CORE_REFUSES("sleep_until: wait through GameClock (pause, delay)") sleep_until(__VA_ARGS__)
#define sleep(...) KAVREK_CORE_REFUSES("sleep: wait through GameClock (pause, delay)") sleep(__VA_ARGS__)
#define usleep(...) KAVREK_CORE_REFUSES("usleep: wait through GameClock (pause, delay)") usleep(__VA_ARGS__)
#define nanosleep(...) \
  KAVREK_CORE_REFUSES("nanosleep: wait through GameClock (pause, delay)") nanosleep(__VA_ARGS__)
#define clock_gettime(...) \
  KAVREK_CORE_REFUSES("clock_gettime: read the game's clock through GameClock") clock_gettime(__VA_ARGS__)
#define gettimeofday(...) \
  KAVREK_CORE_REFUSES("gettimeofday: read the game's clock through GameClock") gettimeofday(__VA_ARGS__)

// Output and files: everything the player sees goes through the Console;
// files (a recording, a transcript) belong to the front ends.
#define write(...) \
  KAVREK_CORE_REFUSES("write: never; the Console shows text, the front ends write files") write(__VA_ARGS__)
#define read(...)                                                                                   \
  KAVREK_CORE_REFUSES("read: never; keys come through the Console, files belong to the front ends") \
  read(__VA_ARGS__)
#define ofstream KAVREK_CORE_REFUSES("ofstream: files belong to the front ends") ofstream
#define ifstream KAVREK_CORE_REFUSES("ifstream: files belong to the front ends") ifstream
#define fstream KAVREK_CORE_REFUSES("fstream: files belong to the front ends") fstream
#define filesystem KAVREK_CORE_REFUSES("filesystem: files belong to the front ends") filesystem
#define fopen(...) KAVREK_CORE_REFUSES("fopen: files belong to the front ends") fopen(__VA_ARGS__)
#define freopen(...) KAVREK_CORE_REFUSES("freopen: files belong to the front ends") freopen(__VA_ARGS__)
#define printf(...) KAVREK_CORE_REFUSES("printf: print through the Console") printf(__VA_ARGS__)
#define fprintf(...) KAVREK_CORE_REFUSES("fprintf: print through the Console") fprintf(__VA_ARGS__)
#define vprintf(...) KAVREK_CORE_REFUSES("vprintf: print through the Console") vprintf(__VA_ARGS__)
#define vfprintf(...) KAVREK_CORE_REFUSES("vfprintf: print through the Console") vfprintf(__VA_ARGS__)
#define puts(...) KAVREK_CORE_REFUSES("puts: print through the Console") puts(__VA_ARGS__)
#define fputs(...) KAVREK_CORE_REFUSES("fputs: print through the Console") fputs(__VA_ARGS__)
#define fputc(...) KAVREK_CORE_REFUSES("fputc: print through the Console") fputc(__VA_ARGS__)
#define putc(...) KAVREK_CORE_REFUSES("putc: print through the Console") putc(__VA_ARGS__)
#define putchar(...) KAVREK_CORE_REFUSES("putchar: print through the Console") putchar(__VA_ARGS__)
#define fwrite(...) KAVREK_CORE_REFUSES("fwrite: print through the Console") fwrite(__VA_ARGS__)
#define perror(...) KAVREK_CORE_REFUSES("perror: print through the Console") perror(__VA_ARGS__)
#define cout KAVREK_CORE_REFUSES("cout: print through the Console") cout
#define cerr KAVREK_CORE_REFUSES("cerr: print through the Console") cerr
#define clog KAVREK_CORE_REFUSES("clog: print through the Console") clog
#define wcout KAVREK_CORE_REFUSES("wcout: print through the Console") wcout
#define wcerr KAVREK_CORE_REFUSES("wcerr: print through the Console") wcerr
#define wclog KAVREK_CORE_REFUSES("wclog: print through the Console") wclog
