# SPDX-License-Identifier: GPL-2.0-or-later
# Plain text linking the terminal front end for its key parser, as it once did.
set(FRONTS kavrek_terminal kavrek_plain)
set(TARGETS kavrek_terminal kavrek_plain kavrek_tty)
set(links_kavrek_terminal "kavrek_platform;kavrek_tty")
set(links_kavrek_plain "kavrek_platform;kavrek_terminal;kavrek_clock")
set(links_kavrek_tty "kavrek_platform")
