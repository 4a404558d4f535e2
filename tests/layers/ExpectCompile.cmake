# SPDX-License-Identifier: GPL-2.0-or-later
# Compiles FILE with FLAGS. EXPECT "ok": it must compile. Otherwise it must
# fail with a message matching EXPECT.
execute_process(COMMAND ${COMPILER} ${FLAGS} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "ok")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${FILE} should compile:\n${err}")
  endif()
  message(STATUS "${FILE} compiles")
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "${FILE} compiled, but it breaks a rule of the layers")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "${FILE} failed for another reason than \"${EXPECT}\":\n${err}")
endif()
message(STATUS "${FILE} is refused: ${EXPECT}")
