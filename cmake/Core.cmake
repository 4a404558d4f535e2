# SPDX-License-Identifier: GPL-2.0-or-later
# The game itself: screens and services, on the standard library and the
# platform interface only. Its own rules, checked by the compiler:
#  - core-guard/CoreRules.h, forced into every file of the core, refuses by
#    name each call that would reach past the platform (ending the process,
#    clocks and sleeps, files, streams, the environment, other programs),
#    each with what to use instead;
#  - a front end's headers (SDL, termios, poll, signals) stop the build where
#    they are included: core-guard/ holds stand-ins of those names.
set(KAVREK_CORE_GUARD ${PROJECT_SOURCE_DIR}/cmake/core-guard CACHE INTERNAL "")
file(GLOB KAVREK_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/console/*.cpp ${PROJECT_SOURCE_DIR}/src/shell/*.cpp
  ${PROJECT_SOURCE_DIR}/src/story/*.cpp ${PROJECT_SOURCE_DIR}/src/refuel/*.cpp
  ${PROJECT_SOURCE_DIR}/src/endings/*.cpp ${PROJECT_SOURCE_DIR}/src/texts/*.cpp)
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
