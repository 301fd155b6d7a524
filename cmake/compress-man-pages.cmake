# CPack pre-build script: compresses the man pages staged for the package
# with `gzip -9n` (best compression, no name or time stamp in the header, so
# the same page gives the same bytes), as Debian policy 12.1 asks. The plain
# page stays what `cmake --install` and `make install` put in place.

file(GLOB_RECURSE pages LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
if(NOT pages)
  message(FATAL_ERROR "compress-man-pages: no man page staged under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "compress-man-pages: gzip -9n ${page} failed (${status})")
  endif()
endforeach()
