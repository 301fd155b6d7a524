# The Debian package (`make package`): CPack's DEB generator over the install
# rules of cmake/install.cmake, so the package holds exactly /usr/bin/authorsift
# and /usr/share/man/man1/authorsift.1.gz.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME authorsift)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# authorsift_<version>_<architecture>.deb, the name dpkg-deb --build would give.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "authorsift maintainers <maintainers@users.noreply.c-seed-bfe6427b.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Depends: worked out by dpkg-shlibdeps from the libraries the binary links
# (libssl3, libicu72, libstdc++6, libgcc-s1, libc6 on Debian 12). The pages
# are only trusted with a CA bundle, which Debian keeps in ca-certificates.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)

# The first line is the short description; CPack indents the rest and marks
# its empty lines with " ." as deb-control(5) wants.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
authorsift walks the issue pages 2000 to 2955 of the repository
QORB/Ember-net on github.com, one page at a time, and prints the address
of every issue whose page shows the name "ZEVO" as the whole text of the
comment-author link at one fixed position, then the line "Done!".

Each page is fetched over HTTPS with a freshly built HTTP/1.1 client
(OpenSSL), decoded by its declared charset (WHATWG Encoding) and parsed as
an HTML document exactly as a browser parses it (WHATWG HTML). The first
page that cannot be fetched or read stops the run with a diagnostic and
exit status 101. Proxies and the trust store are taken from the usual
environment variables (HTTPS_PROXY, NO_PROXY, SSL_CERT_FILE and others).]=])

# As Debian policy wants: binaries stripped, man pages compressed with
# gzip -9n, control files with root ownership and policy permissions.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/compress-man-pages.cmake")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Values go into CPackConfig.cmake escaped, quotes of the description and all.
set(CPACK_VERBATIM_VARIABLES ON)

include(CPack)
