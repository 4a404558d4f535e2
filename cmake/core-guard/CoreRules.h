// SPDX-License-Identifier: GPL-2.0-or-later
// Forced into every file of the game core. The game reaches the world only
// through its platform: it writes to no stream, reads no environment and
// never ends the process itself (the loop returns the exit status to main).
// The names below are poisoned after the standard headers that declare them,
// so using one is a compile error in the core and nowhere else.
#pragma once

#include <cstdio>
#include <cstdlib>

#pragma GCC poison printf fprintf vprintf vfprintf puts fputs fputc putc putchar fwrite perror fopen freopen
#pragma GCC poison cout cerr clog wcout wcerr wclog
#pragma GCC poison getenv secure_getenv setenv putenv unsetenv
#pragma GCC poison exit _Exit quick_exit abort system popen
