// SPDX-License-Identifier: GPL-2.0-or-later
// Game code that reaches past the platform, one way per case: compiled with
// the core's rules, the code under each "// case" line must be refused with
// the message that says what to use instead.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>  // unistd.h comes with it

using namespace std::chrono_literals;

// case EndTheProcessAtOnce
void a() {
  ::_exit(3);
}

// case WriteToADescriptor
void b() {
  ::write(1, "x", 1);
}

// case ReadTheTimeOfDay
long c() {
  return static_cast<long>(std::time(nullptr));
}

// case ReadTheSteadyClock
auto d() {
  return std::chrono::steady_clock::now();
}

// case ReadTheSystemClock
auto e() {
  return std::chrono::system_clock::now();
}

// case ReadTheHighResolutionClock
auto f() {
  return std::chrono::high_resolution_clock::now();
}

// case SleepForATime
void g() {
  std::this_thread::sleep_for(5ms);
}

// case SleepUntilATime
void h(std::chrono::sys_seconds t) {
  std::this_thread::sleep_until(t);
}

// case WriteAFile
void i() {
  std::ofstream("kavrek.sav") << 1;
}

// case ReadAFile
void j() {
  std::ifstream in("kavrek.sav");
}

// case OpenAFile
void k() {
  std::fstream f("kavrek.sav");
}

// case Terminate
void l() {
  std::terminate();
}

// case EndTheProcess
void m() {
  std::exit(0);
}

// case Abort
void n() {
  std::abort();
}

// case ReadTheEnvironment
const char* o() {
  return std::getenv("HOME");
}

// case StartAProgram
int p() {
  return std::system("true");
}

// case UseIostreams
void q() {
  std::cout << "hallo";
}

// case WriteToAStream
void r() {
  std::fputs("hallo", stderr);
}

// case PrintFormatted
void s() {
  std::printf("hallo");
}

// case SleepInMicroseconds
void t() {
  ::usleep(1000);
}

// case RemoveAFile
void u() {
  std::filesystem::remove("kavrek.sav");
}
