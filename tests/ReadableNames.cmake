# SPDX-License-Identifier: GPL-2.0-or-later
# Every test of the build has a name one can type and keep: letters, digits,
# "_", ".", "/" and "-" only, and no parameterised case known by its number
# alone (".../3"), since a printed parameter or an index says nothing and
# may change from build to build. Lists the tests of BUILD with CTEST -N.
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed:\n${err}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" lines "${out}")
set(bad "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  math(EXPR count "${count} + 1")
  if(NOT name MATCHES "^[A-Za-z0-9_./-]+$" OR name MATCHES "/[0-9]+(/|$)")
    string(APPEND bad "  ${name}\n")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no test in ${BUILD}:\n${out}")
endif()
if(bad)
  message(FATAL_ERROR "test names that carry a printed parameter or only a number (give the suite a name "
                      "generator):\n${bad}")
endif()
message(STATUS "${count} test names, each readable")
