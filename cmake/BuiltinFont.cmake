# SPDX-License-Identifier: GPL-2.0-or-later
#
# The window's VGA font, built into the program: the 8 x 16 console font of
# Debian's console-data package is unpacked at build time and written out as
# a C++ array, so that the installed game needs no font package (console-data
# is needed for building only). KAVREK_FONT still picks another font at run
# time.
#
# Included from a CMakeLists.txt, this file offers kavrek_builtin_font(TARGET),
# which adds the generated source to TARGET. Run with cmake -P, it is the step
# that generates that source (FONT, GZIP and OUT given with -D).

if(CMAKE_SCRIPT_MODE_FILE)
  # gzip -f passes a font that is not compressed through unchanged.
  execute_process(COMMAND ${GZIP} -dcf ${FONT} OUTPUT_FILE ${OUT}.psf RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot unpack ${FONT}")
  endif()
  file(READ ${OUT}.psf hex HEX)
  file(REMOVE ${OUT}.psf)
  string(LENGTH "${hex}" digits)
  if(digits LESS 64)
    message(FATAL_ERROR "${FONT} is too short to be a console font")
  endif()
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)  # CMake's expressions know no {16}
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  file(WRITE ${OUT}.tmp
    "// Generated when the program was built, from ${FONT}\n"
    "// (${size} bytes, unpacked). Do not edit.\n"
    "#include <cstddef>\n\n"
    "namespace kavrek::builtin_font {\n\n"
    "extern const unsigned char kPsf[];\n"
    "extern const std::size_t kPsfSize;\n\n"
    "const unsigned char kPsf[] = {\n    ${bytes}\n};\n"
    "const std::size_t kPsfSize = sizeof kPsf;\n\n"
    "}  // namespace kavrek::builtin_font\n")
  file(RENAME ${OUT}.tmp ${OUT})
  return()
endif()

find_file(KAVREK_BUILTIN_FONT
  NAMES default8x16.psf.gz default8x16.psfu.gz default8x16.psf default8x16.psfu
  PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts /usr/lib/kbd/consolefonts
  # The build machine's own, also when cross-compiling for the browser.
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "The 8 x 16 PSF console font built into the window")
if(NOT KAVREK_BUILTIN_FONT)
  message(FATAL_ERROR
    "The window's font is taken from Debian's console-data package when Kavrek is built "
    "(/usr/share/consolefonts/default8x16.psf.gz): install console-data (scripts/deps play does), "
    "or set KAVREK_BUILTIN_FONT to an 8 x 16 PSF console font.")
endif()
find_program(KAVREK_GZIP gzip REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(KAVREK_BUILTIN_FONT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kavrek_builtin_font target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/BuiltinFont.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFONT=${KAVREK_BUILTIN_FONT} -DGZIP=${KAVREK_GZIP} -DOUT=${out}
            -P ${KAVREK_BUILTIN_FONT_SCRIPT}
    DEPENDS ${KAVREK_BUILTIN_FONT} ${KAVREK_BUILTIN_FONT_SCRIPT}
    COMMENT "Building the console font ${KAVREK_BUILTIN_FONT} into the window"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
