// SPDX-License-Identifier: GPL-2.0-or-later
// Game code that reaches past the platform, one way per line: compiled with
// the core's rules, each line must be refused with the message that says
// what to use instead (the comment names the case).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <thread>  // unistd.h comes with it

using namespace std::chrono_literals;

void a() {
  ::_exit(3);
}  // EndTheProcessAtOnce
void b() {
  ::write(1, "x", 1);
}  // WriteToADescriptor
long c() {
  return static_cast<long>(std::time(nullptr));
}  // ReadTheTimeOfDay
auto d() {
  return std::chrono::steady_clock::now();
}  // ReadTheSteadyClock
auto e() {
  return std::chrono::system_clock::now();
}  // ReadTheSystemClock
auto f() {
  return std::chrono::high_resolution_clock::now();
}  // ReadTheHighResolutionClock
void g() {
  std::this_thread::sleep_for(5ms);
}  // SleepForATime
void h(std::chrono::seconds s) {
  std::this_thread::sleep_until(s);
}  // SleepUntilATime
void i() {
  std::ofstream("kavrek.sav") << 1;
}  // WriteAFile
void j() {
  std::ifstream in("kavrek.sav");
}  // ReadAFile
void k() {
  std::fstream f("kavrek.sav");
}  // OpenAFile
void l() {
  std::terminate();
}  // Terminate
void m() {
  std::exit(0);
}  // EndTheProcess
void n() {
  std::abort();
}  // Abort
const char* o() {
  return std::getenv("HOME");
}  // ReadTheEnvironment
int p() {
  return std::system("true");
}  // StartAProgram
void q() {
  std::cout << "hallo";
}  // UseIostreams
void r() {
  std::fputs("hallo", stderr);
}  // WriteToAStream
void s() {
  std::printf("hallo");
}  // PrintFormatted
void t() {
  ::usleep(1000);
}  // SleepInMicroseconds
