# SPDX-License-Identifier: GPL-2.0-or-later
#
# What `cmake --install` puts where, in the places Debian uses: the game in
# games/ (/usr/games, or /usr/local/games below the default prefix), its
# manual page in section 6, the desktop entry, icons and AppStream metadata
# under share/, and the README and the terminal notes as documentation.
# (GNUInstallDirs and KAVREK_INSTALL_GAMESDIR: see the top CMakeLists.txt.)
set(KAVREK_APP_ID io.github.kavrek.kavrek)

install(TARGETS kavrek RUNTIME DESTINATION ${KAVREK_INSTALL_GAMESDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/kavrek.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/data/${KAVREK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${KAVREK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/terminal.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence beside them, unless the packaging carries it itself (a Debian
# package has it in its copyright file).
if(KAVREK_INSTALL_LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
