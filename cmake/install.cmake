# Install rules, in two components:
#
#   program  bin/authorsift (src/main) and share/man/man1/authorsift.1
#   dev      the standards as libraries: each one's static archive under
#            LIBDIR, its public header under include/authorsift/NAME/, the
#            CMake package (LIBDIR/cmake/authorsift: find_package(authorsift
#            CONFIG COMPONENTS ...) gives authorsift::url and the others)
#            and one pkg-config file per library (LIBDIR/pkgconfig)
#
# `cmake --install BUILD [--prefix P]` installs both, `--component NAME` one;
# `make install` does the same (COMPONENT=NAME for one), and `make package`
# (debian/) packs program into authorsift and dev into libauthorsift-dev.
#
# lib/http is not installed: its request and TLS set-up are this program's
# fixed ones, and its header carries the program's proxy rules, so it is no
# general client. The tokenizer's archive is installed because
# authorsift_html links it; its headers stay in the tree, as every
# internal/ header and *_internal target does.

include(CMakePackageConfigHelpers)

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
install(FILES "${authorsift_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)

# The libraries, in the order they stand on each other. Users include
# <url/url.h> as the tree does, from include/authorsift, so no header of
# ours sits at the top of include/ beside the system's.
set(authorsift_installed_libraries
    authorsift_infra authorsift_encoding authorsift_url
    authorsift_html_tokenizer authorsift_html authorsift_selectors)
set(authorsift_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/authorsift")
set(authorsift_include_dir "${CMAKE_INSTALL_INCLUDEDIR}/authorsift")
install(TARGETS ${authorsift_installed_libraries}
  EXPORT authorsift_targets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT dev
  FILE_SET HEADERS DESTINATION "${authorsift_include_dir}" COMPONENT dev)
install(EXPORT authorsift_targets
  NAMESPACE authorsift::
  FILE authorsift-targets.cmake
  DESTINATION "${authorsift_cmake_dir}"
  COMPONENT dev)
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/authorsift-config.cmake.in"
  "${PROJECT_BINARY_DIR}/cmake/authorsift-config.cmake"
  INSTALL_DESTINATION "${authorsift_cmake_dir}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/cmake/authorsift-config-version.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/cmake/authorsift-config.cmake"
              "${PROJECT_BINARY_DIR}/cmake/authorsift-config-version.cmake"
  DESTINATION "${authorsift_cmake_dir}" COMPONENT dev)

# What `make install` builds before installing: the program and the archives.
add_custom_target(authorsift_libraries)
add_dependencies(authorsift_libraries ${authorsift_installed_libraries})

# One pkg-config file per library. Requires names what a library's header
# includes, Requires.private and Libs.private what only its archive needs:
# the archives are static, so link with `pkg-config --static --libs`.
# The prefix is the one installed into (`--prefix` or CMAKE_INSTALL_PREFIX),
# filled in at install time.
function(authorsift_pkg_config name description)
  cmake_parse_arguments(arg "" "" "REQUIRES;REQUIRES_PRIVATE;LIBS_PRIVATE" ${ARGN})
  list(JOIN arg_REQUIRES ", " requires)
  list(JOIN arg_REQUIRES_PRIVATE ", " requires_private)
  list(TRANSFORM arg_LIBS_PRIVATE PREPEND "-l")
  list(JOIN arg_LIBS_PRIVATE " " libs_private)
  foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(pc_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
      set(pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
  endforeach()
  string(REPLACE "-" "_" lib "${name}")
  set(prefix "@prefix@")  # left for the install-time pass
  set(stage "${PROJECT_BINARY_DIR}/cmake/pkgconfig")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/authorsift.pc.in" "${stage}/${name}.pc.in" @ONLY)
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${stage}/${name}.pc.in\" \"${stage}/installed/${name}.pc\" @ONLY)
    file(INSTALL \"${stage}/installed/${name}.pc\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")"
    COMPONENT dev)
endfunction()

authorsift_pkg_config(authorsift-infra
  "WHATWG Infra: ASCII and code point classes, strings, UTF-8")
authorsift_pkg_config(authorsift-encoding "WHATWG Encoding: labels and decoders to UTF-8"
  REQUIRES_PRIVATE authorsift-infra)
authorsift_pkg_config(authorsift-url "WHATWG URL: the URL parser and serializer"
  REQUIRES_PRIVATE authorsift-infra icu-uc)
authorsift_pkg_config(authorsift-html "WHATWG HTML: parsing into a node tree, fragment serialization"
  REQUIRES_PRIVATE authorsift-infra LIBS_PRIVATE authorsift_html_tokenizer)
authorsift_pkg_config(authorsift-selectors "CSS selectors matched over authorsift-html trees"
  REQUIRES authorsift-html REQUIRES_PRIVATE authorsift-infra)
