# SPDX-License-Identifier: GPL-2.0-or-later
# No front end links another front end, and no shared piece links a front
# end: the terminal and plain text share the tty library, never each other.
# LINKS names a file that sets links_<target> to what each target links and
# FRONTS and TARGETS to the front ends and to every target to look at.
cmake_minimum_required(VERSION 3.25)
include(${LINKS})
set(bad "")
foreach(target ${TARGETS})
  foreach(front ${FRONTS})
    if(NOT front STREQUAL target AND front IN_LIST links_${target})
      string(APPEND bad "${target} links the front end ${front}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "${bad}")
endif()
