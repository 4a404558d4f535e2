# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the site's service worker: the list of the site's files and a cache
# name made of the game's version and a hash of all those files, so that any
# change to any of them makes a new cache.
#   cmake -DSITE=dir -DTEMPLATE=file -DVERSION=x.y.z -P offline.cmake
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(listing "")
set(names "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} hash)
  string(APPEND listing "${f} ${hash}\n")
  list(APPEND names "'${f}'")
endforeach()
string(SHA256 all "${listing}")
string(SUBSTRING ${all} 0 16 all)
set(KAVREK_CACHE_VERSION "${VERSION}-${all}")
list(JOIN names ", " KAVREK_CACHE_FILES)
# (configure_file keeps the file as it is when nothing changed; touched, it is
# newer than what it was made from.)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
file(TOUCH ${SITE}/service-worker.js)
