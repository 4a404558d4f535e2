# SPDX-License-Identifier: GPL-2.0-or-later
# The core's compiled objects (OBJECTS: archives or object files), read with
# NM: none may use a function or object that reaches past the platform. This
# is what CoreRules.h refuses at compile time, seen from the other side: a
# call the preprocessor does not see (a function's address taken, a name
# reached through a macro of the library) still leaves its symbol here.
# Fails with each symbol, the object it is in and what it does.
set(refused
  "^(exit|_exit|_Exit|quick_exit|abort|std::terminate\\(\\))$|ends the process"
  "^(system|popen|fork|vfork|posix_spawnp?|exec[lv]p?e?)$|starts a program"
  "^(getenv|secure_getenv|setenv|unsetenv|putenv)$|reads or changes the environment"
  "^(time|clock_gettime|gettimeofday|std::chrono::_V2::(steady|system)_clock::now\\(\\))$|reads a clock"
  "^(sleep|usleep|nanosleep|clock_nanosleep|std::this_thread::__sleep_for.*)$|sleeps"
  "^(write|read|__read_chk|open|open64|creat|fopen|fopen64|freopen|fread|fwrite)$|reads or writes a file"
  "^(printf|fprintf|vprintf|vfprintf|__printf_chk|__fprintf_chk|__vprintf_chk|__vfprintf_chk)$|prints"
  "^(puts|fputs|fputc|putc|putchar|perror)$|prints"
  "^std::w?(cout|cerr|clog)$|prints on a standard stream"
  "(std::basic_(o|i)?fstream|std::basic_filebuf|std::__basic_file|std::filesystem::)|opens files")
set(found "")
foreach(file IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} -A -u -C --format=posix ${file} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${file} failed:\n${err}")
  endif()
  string(LENGTH "${file}" skip)
  string(REPLACE ";" "\\;" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    string(FIND "${line}" "${file}" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    string(SUBSTRING "${line}" ${skip} -1 line)
    if(line MATCHES "^\\[([^]]*)\\]: (.*) U *$")
      set(object ${CMAKE_MATCH_1})
      set(symbol "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^: (.*) U *$")
      get_filename_component(object ${file} NAME)
      set(symbol "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    foreach(row IN LISTS refused)
      string(FIND "${row}" "|" bar REVERSE)
      string(SUBSTRING "${row}" 0 ${bar} pattern)
      math(EXPR bar "${bar} + 1")
      string(SUBSTRING "${row}" ${bar} -1 what)
      if(symbol MATCHES "${pattern}")
        string(APPEND found "  ${symbol} in ${object}: ${what}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the game core uses what it must not:\n${found}")
endif()
message(STATUS "the game core's objects use no refused symbol")
