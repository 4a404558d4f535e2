# SPDX-License-Identifier: GPL-2.0-or-later
# No front end links another front end, and no other library links a front
# end: the terminal and plain text share the tty library, never each other;
# a decorator (the recording, the transcript) takes key names and file
# opening from below. LINKS names a file that sets links_<target> to what
# each target links and FRONTS and TARGETS to the front ends and to every
# library to look at (cmake/Layers.cmake writes it for a build).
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
