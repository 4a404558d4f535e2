# SPDX-License-Identifier: GPL-2.0-or-later
# Every call of the platform (each virtual function of class Platform in
# PLATFORM) is passed on by the forwarding base (an override of it in
# FORWARDING), so that a call added to the platform reaches every decorator
# and test platform, or this fails naming it.
cmake_minimum_required(VERSION 3.25)
file(READ ${PLATFORM} platform)
string(REGEX MATCH "class Platform {.*" platform "${platform}")
string(FIND "${platform}" "\n};" end)
string(SUBSTRING "${platform}" 0 ${end} platform)
string(REGEX MATCHALL "virtual [^;{(]*[ *&]([A-Za-z_][A-Za-z0-9_]*)\\(" calls "${platform}")
file(READ ${FORWARDING} forwarding)
set(missing "")
set(count 0)
foreach(call ${calls})
  string(REGEX REPLACE ".*[ *&]([A-Za-z_][A-Za-z0-9_]*)\\($" "\\1" name "${call}")
  math(EXPR count "${count} + 1")
  if(NOT forwarding MATCHES "[ *&]${name}\\([^)]*\\)[^;{]* override")
    string(APPEND missing "the forwarding base does not pass on Platform::${name}\n")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no platform call found in ${PLATFORM}")
endif()
if(missing)
  message(FATAL_ERROR "${missing}")
endif()
message("${count} platform calls, each passed on")
