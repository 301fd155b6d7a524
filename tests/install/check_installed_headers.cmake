# cmake -D BUILD_DIR=... -D SOURCE_DIR=... -D WORK_DIR=... -D CXX=... -P check_installed_headers.cmake
#
# Installs the dev component of BUILD_DIR under WORK_DIR/prefix, then checks
# that the headers there are the public ones of lib/ (every
# lib/NAME/include/NAME/*.h but lib/http's, which is not installed, and the
# tag ids html.h includes), nothing at the top of include/, and that each
# compiles alone with warnings as errors (but the lists that html.h and url.h
# expand their enums from).
cmake_policy(VERSION 3.25)
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Its list goes to BUILD_DIR/install_manifest_dev.txt; the one make
# uninstall reads, install_manifest.txt, stays as the last make install left it.
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component dev --prefix "${prefix}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing the dev component failed:\n${output}")
endif()

file(GLOB top RELATIVE "${prefix}/include" "${prefix}/include/*")
if(NOT top STREQUAL "authorsift")
  message(FATAL_ERROR "include/ should hold the folder authorsift alone; it holds: ${top}")
endif()

set(include_dir "${prefix}/include/authorsift")
file(GLOB_RECURSE installed RELATIVE "${include_dir}" "${include_dir}/*")
file(GLOB public RELATIVE "${SOURCE_DIR}/lib" "${SOURCE_DIR}/lib/*/include/*/*.h")
list(TRANSFORM public REPLACE "^[^/]+/include/" "")
list(FILTER public EXCLUDE REGEX "^http/")
list(APPEND public html/tag_ids.h)
list(SORT public)
list(SORT installed)
if(NOT installed STREQUAL public)
  message(FATAL_ERROR "the installed headers should be the public ones:\n  expected: ${public}\n"
                      "  installed: ${installed}")
endif()

set(failed "")
# The lists an enum is expanded from, each included by its library's header
# (html.h, url.h) and never alone: not headers of their own.
set(lists html/tag_ids.h html/parse_error_codes.h url/validation_errors.h)
foreach(header IN LISTS installed)
  if(header IN_LIST lists)
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${header}" stem)
  set(source "${WORK_DIR}/${stem}.cpp")
  file(WRITE "${source}" "#include <${header}>\n#include <${header}>\n")
  execute_process(
    COMMAND "${CXX}" -std=c++23 -Wall -Wextra -Wpedantic -Wshadow -Werror -fsyntax-only
            -I "${include_dir}" "${source}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0)
    message(STATUS "alone: <${header}>")
  else()
    string(APPEND failed "<${header}> does not compile alone:\n${output}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
