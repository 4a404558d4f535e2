# SPDX-License-Identifier: GPL-2.0-or-later
# Compiles FILE with FLAGS into an object, which must succeed (the compile
# rules let it through), and checks it as the core's objects are checked
# (CheckCoreSymbols.cmake with NM): that must fail, naming EXPECT.
get_filename_component(name ${FILE} NAME)
set(object ${OUT}/${name}.o)
execute_process(COMMAND ${COMPILER} ${FLAGS} -c ${FILE} -o ${object} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FILE} should compile with the core's rules:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DOBJECTS=${object} -P ${CHECK} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "the check of the core's objects found nothing in ${name}:\n${out}${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "the check of ${name} failed for another reason than \"${EXPECT}\":\n${err}")
endif()
message(STATUS "${name} compiles, and its object is refused: ${EXPECT}")
