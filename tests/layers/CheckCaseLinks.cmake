# SPDX-License-Identifier: GPL-2.0-or-later
# Configures the small build CASE afresh in BUILD (with the layers' module
# LAYERS and the compiler COMPILER), then checks the links it wrote with
# CHECK: the check's verdict is this script's.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${BUILD})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CASE} -B ${BUILD} -DLAYERS=${LAYERS} -DCMAKE_CXX_COMPILER=${COMPILER}
                RESULT_VARIABLE configured OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the case does not configure:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DLINKS=${BUILD}/links.cmake -P ${CHECK}
                RESULT_VARIABLE checked OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict)
message("${verdict}")
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the check refused the case")
endif()
