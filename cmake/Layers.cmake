# SPDX-License-Identifier: GPL-2.0-or-later
# Which libraries are front ends, and what every library of the build links,
# for the layers test (tests/layers): nothing but a front end links a front
# end. A front end says so where it is made (kavrek_front_end); every other
# library is found in the build's own folders, so that a new one is looked at
# without being named anywhere.

# Marks the named libraries as front ends.
function(kavrek_front_end)
  set_target_properties(${ARGN} PROPERTIES KAVREK_FRONT_END ON)
endfunction()

# Every library made in the folder `dir` and in those below it.
function(kavrek_libraries_below dir out)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "_LIBRARY$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    kavrek_libraries_below(${folder} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes `file` once the whole build is configured: FRONTS (the front ends),
# TARGETS (every library) and links_<library> (what each links), as
# tests/layers/CheckFrontEndLinks.cmake reads them.
function(kavrek_write_links file)
  # (a deferred call reads its arguments when it runs: the name is put in now)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL kavrek_write_links_now [[${file}]])")
endfunction()

function(kavrek_write_links_now file)
  kavrek_libraries_below(${CMAKE_SOURCE_DIR} libraries)
  set(fronts "")
  set(links "")
  foreach(library ${libraries})
    get_target_property(front ${library} KAVREK_FRONT_END)
    if(front)
      list(APPEND fronts ${library})
    endif()
    get_target_property(type ${library} TYPE)
    set(property LINK_LIBRARIES)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(property INTERFACE_LINK_LIBRARIES)
    endif()
    string(APPEND links "set(links_${library} \"$<TARGET_PROPERTY:${library},${property}>\")\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "set(FRONTS ${fronts})\nset(TARGETS ${libraries})\n${links}")
endfunction()
