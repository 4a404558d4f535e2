# SPDX-License-Identifier: GPL-2.0-or-later
# The game core's folders include only downwards: the top runs the screens,
# the screens share the game's state, which rests on the services, which rest
# on the platform interface; the texts of every language rest on the
# platform's code page 437 alone. No include runs back up (a screen including the
# top, the state including a screen) or across between screens. Reads every
# #include "folder/..." of the core's folders under SRC.
cmake_minimum_required(VERSION 3.25)
set(may_include
  "top|shell story refuel endings game texts console platform"
  "shell|game texts console platform"
  "story|game texts console platform"
  "refuel|game texts console platform"
  "endings|game texts console platform"
  "game|texts console platform"
  "texts|platform"
  "console|platform")
set(bad "")
set(arrows 0)
foreach(row IN LISTS may_include)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 folder)
  list(GET row 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/${folder}/*)
  foreach(f IN LISTS files)
    file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*" "\\1" to "${line}")
      if(to STREQUAL folder)
        continue()
      endif()
      math(EXPR arrows "${arrows} + 1")
      if(NOT to IN_LIST allowed)
        string(REPLACE ";" ", " said "${allowed}")
        string(APPEND bad "  src/${f} includes ${to}/: ${folder}/ includes only ${said}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "includes that run back up or across in the game core:\n${bad}")
endif()
message(STATUS "${arrows} includes between the core's folders, each pointing down")
