# SPDX-License-Identifier: GPL-2.0-or-later
# Compiles FILE with FLAGS, which must fail, and keeps the messages in LOG for
# the cases that read them.
execute_process(COMMAND ${COMPILER} ${FLAGS} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(WRITE ${LOG} "${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "${FILE} compiled, but every line of it breaks a rule of the core")
endif()
