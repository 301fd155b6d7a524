# The Debian package (`make package`) is built by debhelper from debian/
# (scripts/build-deb). Its version is the top entry of debian/changelog,
# which must be the project's, as the man page's must: a package 1.0.1 that
# installs a program calling itself 1.0.0 describes another release.

set(authorsift_changelog "${PROJECT_SOURCE_DIR}/debian/changelog")
file(STRINGS "${authorsift_changelog}" authorsift_changelog_top LIMIT_COUNT 1)
if(NOT authorsift_changelog_top MATCHES "^authorsift \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog: the first line (${authorsift_changelog_top}) should "
                      "read \"authorsift (VERSION) DISTRIBUTION; urgency=...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog: the top entry is version ${CMAKE_MATCH_1}; it should be "
                      "${PROJECT_VERSION}, the project's: make them agree (dch -v VERSION adds an entry)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${authorsift_changelog}")
