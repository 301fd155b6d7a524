# The conformance data the tests read (tests/data/README.md), as
# tests/data/SHA256SUMS lists it. Two uses:
#
#   include(cmake/testdata.cmake), when the tests are configured: fails
#     unless every listed file is in AUTHORSIFT_TESTDATA_DIR, so that no
#     conformance test is ever left out for want of its data (the
#     tree-construction tests are one per .dat file found there);
#   cmake -DTESTDATA_DIR=DIR -DSUMS=FILE -P cmake/testdata.cmake (the test
#     testdata_checksums): fails unless every listed file has its listed
#     SHA-256 and DIR holds no data file that the list leaves out.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# LIST_VAR: the listed paths, relative to the data folder; HASH_VAR: their
# hashes, in the same order.
function(authorsift_read_testdata_sums sums list_var hash_var)
  if(NOT EXISTS "${sums}")
    message(FATAL_ERROR "conformance data: no checksum list at ${sums}")
  endif()
  file(STRINGS "${sums}" lines)
  set(paths)
  set(hashes)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
      message(FATAL_ERROR "conformance data: ${sums}: not a sha256sum line: ${line}")
    endif()
    list(APPEND hashes "${CMAKE_MATCH_1}")
    list(APPEND paths "${CMAKE_MATCH_2}")
  endforeach()
  set(${list_var} "${paths}" PARENT_SCOPE)
  set(${hash_var} "${hashes}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  authorsift_read_testdata_sums("${SUMS}" listed hashes)
  set(faults)
  foreach(path expected IN ZIP_LISTS listed hashes)
    if(NOT EXISTS "${TESTDATA_DIR}/${path}")
      list(APPEND faults "missing: ${path}")
      continue()
    endif()
    file(SHA256 "${TESTDATA_DIR}/${path}" actual)
    if(NOT actual STREQUAL expected)
      list(APPEND faults "changed: ${path} (SHA-256 ${actual}, listed ${expected})")
    endif()
  endforeach()
  # Notes in Markdown (README.md, FORMAT.md) are ours, not data.
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${TESTDATA_DIR}" "${TESTDATA_DIR}/*")
  foreach(path IN LISTS present)
    if(NOT path STREQUAL "SHA256SUMS" AND NOT path MATCHES "\\.md$" AND NOT path IN_LIST listed)
      list(APPEND faults "not listed: ${path}")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "conformance data in ${TESTDATA_DIR} does not match ${SUMS}:\n  ${text}")
  endif()
  list(LENGTH listed count)
  message(STATUS "conformance data in ${TESTDATA_DIR}: all ${count} files as listed")
  return()
endif()

set(AUTHORSIFT_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/tests/data" CACHE PATH
    "Folder holding html5lib-tests/, url/ and encoding/ (default: the checkout's tests/data)")
set(AUTHORSIFT_TESTDATA_SUMS "${PROJECT_SOURCE_DIR}/tests/data/SHA256SUMS")
authorsift_read_testdata_sums("${AUTHORSIFT_TESTDATA_SUMS}" authorsift_testdata_listed authorsift_testdata_hashes)
set(authorsift_testdata_missing)
foreach(path IN LISTS authorsift_testdata_listed)
  if(NOT EXISTS "${AUTHORSIFT_TESTDATA_DIR}/${path}")
    list(APPEND authorsift_testdata_missing "${path}")
  endif()
endforeach()
if(authorsift_testdata_missing)
  list(LENGTH authorsift_testdata_missing count)
  list(GET authorsift_testdata_missing 0 first)
  message(FATAL_ERROR "conformance data missing: ${count} of the files that "
                      "${AUTHORSIFT_TESTDATA_SUMS} lists are not in ${AUTHORSIFT_TESTDATA_DIR} "
                      "(the first: ${first}). The checkout's own copy is ${PROJECT_SOURCE_DIR}/tests/data; "
                      "AUTHORSIFT_TESTDATA_DIR names the folder the tests read.")
endif()
message(STATUS "conformance data: ${AUTHORSIFT_TESTDATA_DIR}")
