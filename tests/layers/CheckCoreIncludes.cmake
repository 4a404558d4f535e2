# SPDX-License-Identifier: GPL-2.0-or-later
# What the compiler cannot refuse in the game core, checked in its sources:
#  - a front end's own header ("platform/terminal/...", "platform/sound/..."):
#    they sit beside the platform interface on the same include path;
#  - the POSIX headers the standard library itself includes (unistd.h,
#    pthread.h, sys/...), which therefore can have no stand-in that stops the
#    build. The calls that matter in them (write, _exit, sleeping, clocks)
#    are refused as calls in cmake/core-guard/CoreRules.h and as symbols in
#    the core's objects (CheckCoreSymbols.cmake); this keeps the headers out
#    of the game's own files as well.
# Every other platform header (SDL, termios, poll, signals, ...) stops the
# build where it is included, by its stand-in in cmake/core-guard.
file(GLOB_RECURSE files ${SRC}/console/* ${SRC}/game/* ${SRC}/top/* ${SRC}/shell/* ${SRC}/story/* ${SRC}/refuel/*
     ${SRC}/endings/* ${SRC}/texts/*)
set(bad "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${lines})
    if(line MATCHES "<(unistd|pthread|sys/|linux/)")
      list(APPEND bad "${f}: ${line}")
    endif()
  endforeach()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/[a-z]+/")
  foreach(line ${lines})
    list(APPEND bad "${f}: ${line}")
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "platform headers in the game core:\n${bad}")
endif()
message(STATUS "game core includes no front end's header and no POSIX header")
