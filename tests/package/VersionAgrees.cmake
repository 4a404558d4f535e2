# SPDX-License-Identifier: GPL-2.0-or-later
# cmake -DVERSION=1.2.3 -DSOURCE=DIR -P VersionAgrees.cmake: fails, naming the
# file, where the newest entry of a file that carries the version says
# another one.
set(failed "")
function(expect what file regex)
  file(READ ${SOURCE}/${file} text)
  if(NOT text MATCHES "${regex}")
    set(failed "${failed}\n  ${file}: no ${what} found" PARENT_SCOPE)
  elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    set(failed "${failed}\n  ${file}: ${what} is ${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()
# The first entry of the changelog is the newest; its upstream part counts.
expect("newest Debian version" debian/changelog "^kavrek \\(([0-9.]+)(-[^)]*)?\\)")
expect("newest release" data/io.github.kavrek.kavrek.metainfo.xml "<release version=\"([^\"]+)\"")
# The screenshots software centres show are the release's, at its tag.
expect("tag of the screenshots" data/io.github.kavrek.kavrek.metainfo.xml "/raw/v([^/]+)/docs/screenshots/")
expect("version in .TH" docs/kavrek.6 "\n\\.TH KAVREK 6 [^ ]+ \"Kavrek ([^\"]+)\"")
if(failed)
  message(FATAL_ERROR "The version is ${VERSION} (CMakeLists.txt), but:${failed}")
endif()
message(STATUS "CMakeLists.txt, debian/changelog, the metadata and the manual page all say ${VERSION}")
