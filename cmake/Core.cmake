# SPDX-License-Identifier: GPL-2.0-or-later
# The game itself: screens and services, on the standard library and the
# platform interface only. Its own rules, checked by the compiler:
#  - core-guard/CoreRules.h, forced into every file of the core, refuses
#    each call that would reach past the platform (ending the process,
#    clocks and sleeps, files, streams, the environment, other programs),
#    each with what to use instead, in its function-like form, so that a
#    field or variable of the same name compiles; the library's clocks,
#    file streams and standard streams by name;
#  - a front end's headers (SDL, termios, poll, signals) stop the build where
#    they are included: core-guard/ holds stand-ins of those names.
set(KAVREK_CORE_GUARD ${PROJECT_SOURCE_DIR}/cmake/core-guard CACHE INTERNAL "")
# Its folders, from the top down (tests/layers/CheckIncludeGraph.cmake keeps
# every include pointing down): top/ runs the screens one after another;
# the screens are shell/ (title menu, Info screen), story/, refuel/ and
# endings/; game/ is what every screen shares (Game.h); texts/ is every word
# they show, one file per language; console/ holds the services.
set(KAVREK_CORE_FOLDERS top shell story refuel endings game texts console CACHE INTERNAL "")
set(KAVREK_CORE_GLOBS "")
foreach(folder ${KAVREK_CORE_FOLDERS})
  list(APPEND KAVREK_CORE_GLOBS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
endforeach()
file(GLOB KAVREK_CORE_SOURCES CONFIGURE_DEPENDS ${KAVREK_CORE_GLOBS})
add_library(kavrek_core STATIC ${KAVREK_CORE_SOURCES})
target_include_directories(kavrek_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
set(KAVREK_CORE_RULES -I${KAVREK_CORE_GUARD} -include ${KAVREK_CORE_GUARD}/CoreRules.h CACHE INTERNAL "")
if(EMSCRIPTEN)
  # emscripten's C++ library includes fcntl.h itself; the header guard is
  # the native build's to check (the same sources), the poisoned names stay.
  set(KAVREK_CORE_RULES -include ${KAVREK_CORE_GUARD}/CoreRules.h CACHE INTERNAL "" FORCE)
endif()
target_compile_options(kavrek_core PRIVATE ${KAVREK_CORE_RULES})
target_link_libraries(kavrek_core PUBLIC kavrek_platform Threads::Threads PRIVATE kavrek_warnings)
