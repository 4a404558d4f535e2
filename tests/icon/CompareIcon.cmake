# SPDX-License-Identifier: GPL-2.0-or-later
# Runs the icon program and compares what it draws with the committed icon.
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE drawn RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "station_icon failed (${failed})")
endif()
file(READ ${COMMITTED} committed)
if(NOT drawn STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} is not what station_icon draws from the filling station now: "
                      "run data/icons/update.sh and commit the result")
endif()
