# Install rules: bin/authorsift (src/main) and share/man/man1/authorsift.1,
# nothing else. `cmake --install BUILD [--prefix P]` and `make install` use
# them; `make package` (debian/rules) packs the same two files.

set(authorsift_man_page "${PROJECT_SOURCE_DIR}/docs/authorsift.1")

# The page is written by hand; its title line carries the version, which must
# be the project's so that `man authorsift` never describes another release.
file(STRINGS "${authorsift_man_page}" authorsift_man_title REGEX "^\\.TH ")
string(FIND "${authorsift_man_title}" "\"authorsift ${PROJECT_VERSION}\"" authorsift_man_version_at)
if(authorsift_man_version_at EQUAL -1)
  message(FATAL_ERROR "docs/authorsift.1: the .TH line (${authorsift_man_title}) should name "
                      "\"authorsift ${PROJECT_VERSION}\", the project's version")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${authorsift_man_page}")

# Plain roff, as upstream projects install it; man(1) reads it as it is. The
# Debian package compresses it (dh_compress).
install(FILES "${authorsift_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
