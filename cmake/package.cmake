# The Debian packages. `cmake --workflow --preset deb` builds as Debian does,
# shared library included, installing under /usr with its library folders,
# and makes from that one build the packages Debian would, in
# build/deb/:
#
#   tapewise          the programs tapewise, tapewise-unlist,
#                     tapewise-report, tapewise-asm, tapewise-compare and tapewise-merge, their manual pages and the example
#                     tapes; each has the library linked in, so it needs
#                     no other package
#   libtapewise2      the shared library, libtapewise.so.2 (named for
#                     its soname, TAPEWISE_SOVERSION)
#   libtapewise-dev   the headers, the libtapewise.so link, the static
#                     library, the CMake package, tapewise.pc, tapewise(3),
#                     the example programs
#   python3-tapewise  the Python module, import tapewise, with the library
#                     linked in (from a build with TAPEWISE_BUILD_PYTHON, as
#                     the deb preset's)
#   tapewise-page     the page, in /usr/share/tapewise/page/, for every
#                     architecture (from a build that makes the page, as the
#                     deb preset's does where Emscripten is installed)
#
# `cpack -G DEB` in any other build folder makes them too (libtapewise2
# only from a BUILD_SHARED_LIBS build). Programs and libraries are stripped,
# and manual pages and changelogs gzipped, on the way into the packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tapewise)
set(CPACK_PACKAGE_CONTACT "${TAPEWISE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_finish.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_ldconfig.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
if(BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL library)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
endif()
if(TAPEWISE_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
if(TAPEWISE_PAGE_WEB)
  list(APPEND CPACK_COMPONENTS_ALL page)
endif()
# libtapewise-dev depends on libtapewise2 of the very same version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# CPack puts each summary above its description and indents both as Debian
# wants.
set(tapewise_about
    "tapewise converts eight-channel paper-tape images of the PDP-1, one byte
to a frame: ASCII text to a FIO-DEC tape, a FIO-DEC tape back to text, and
a binary tape to a listing of octal 18-bit words and dots, and such a
listing back to its tape. It also reads program tapes: their read-in part
and loader blocks, checksums, start address and the memory they load.")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tapewise)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "PDP-1 paper-tape images: convert, list, report, assemble, compare, merge
${tapewise_about}

This package holds the six programs and their manual pages, tapewise(1),
tapewise-unlist(1), tapewise-report(1), tapewise-asm(1),
tapewise-compare(1) and tapewise-merge(1). tapewise (-f
for text to tape, -a for tape to text, no option for the listing) reads
standard input and writes standard output in constant memory, and
reports read and write errors. tapewise-unlist reads a listing, maybe
edited by hand, back into its tape. tapewise-report says what a tape
holds and whether it is intact:
a text tape's dropped frames, a program tape's parts and faults, or the
memory it loads, as words or as instructions. tapewise-asm assembles PDP-1
MACRO source into a tape that the PDP-1 loads by itself. tapewise-compare
says whether two tapes hold the same program (however punched) or the
same text, and what differs. tapewise-merge merges several reads of one
tape into the best copy. The example tapes
and source that the manual pages use are in
/usr/share/doc/tapewise/examples/.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libtapewise${TAPEWISE_SOVERSION})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# Programs built against this version run with any later 0.x.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "PDP-1 paper-tape images, shared library
${tapewise_about}

This package holds the shared library that does these jobs for other
programs.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtapewise-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "PDP-1 paper-tape images, development files
${tapewise_about}

This package holds what building against the library needs: the C++
headers (C++17 or later), the static library, a CMake package
(find_package(tapewise) gives tapewise::tapewise), a pkg-config file, the
manual page tapewise(3), and example programs in
/usr/share/doc/libtapewise-dev/examples/.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tapewise)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# The module is built for one version of Python, as Debian's python3 is.
if(TAPEWISE_PYTHON_VERSION)
  math(EXPR tapewise_python_next "${TAPEWISE_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${TAPEWISE_PYTHON_VERSION}~), python3 (<< 3.${tapewise_python_next})")
endif()
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "PDP-1 paper-tape images, Python 3 module
${tapewise_about}

This package holds the module tapewise for Python 3: the four jobs on
bytes-like objects or as streams to files, the counts of what each made,
and program tapes read and punched. The library is linked in.")

set(CPACK_DEBIAN_PAGE_PACKAGE_NAME tapewise-page)
set(CPACK_DEBIAN_PAGE_PACKAGE_SECTION utils)
# WebAssembly and scripts, the same on every processor.
set(CPACK_DEBIAN_PAGE_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_PAGE_DESCRIPTION "PDP-1 paper-tape images, in the browser
${tapewise_about}

This package holds a page that does all of this in a browser, with the
library compiled to WebAssembly: it shows a tape as its holes, frame by
frame with what each frame means, does every job on files of any size
and offers the result to download, and shows what a program tape loads.
It works offline, and nothing is sent anywhere. Open
/usr/share/tapewise/page/index.html in a browser with WebAssembly SIMD
(Chromium 91, Firefox 89 or later); it needs no web server.")

# For deb_finish.cmake: the strip that goes with the compiler.
set(CPACK_TAPEWISE_STRIP "${CMAKE_STRIP}")

include(CPack)
