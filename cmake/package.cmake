# The Debian package. `cmake --workflow --preset deb` builds as Debian does,
# installing under /usr with its library folders, and makes
# build/deb/tapewise_<version>_<arch>.deb from what cmake/install.cmake
# installs; `cpack -G DEB` in any other build folder makes one too. The
# program and library are stripped, and the manual page and changelog
# gzipped, on the way into the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tapewise)
set(CPACK_PACKAGE_CONTACT "${TAPEWISE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filter for PDP-1 paper-tape images")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_finish.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this and indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tapewise converts eight-channel paper-tape images of the PDP-1, one byte
to a frame: ASCII text to a FIO-DEC tape (tapewise -f), a FIO-DEC tape back
to text (tapewise -a), and a binary tape to a listing of octal 18-bit words
and dots (tapewise). It reads standard input and writes standard output in
constant memory, and reports read and write errors.

The package also holds the static library that does the same jobs (its
headers need C++17), a CMake package (tapewise::tapewise) and a
pkg-config file.")

# For deb_finish.cmake: the files to gzip and the programs to strip,
# relative to the prefix, and the strip that goes with the compiler.
set(CPACK_TAPEWISE_GZIP "${CMAKE_INSTALL_MANDIR}/man1/tapewise.1;${CMAKE_INSTALL_DOCDIR}/changelog")
set(CPACK_TAPEWISE_PROGRAMS "${CMAKE_INSTALL_BINDIR}/tapewise")
set(CPACK_TAPEWISE_STRIP "${CMAKE_STRIP}")

include(CPack)
