# What `cmake --install` lays out under the prefix: the programs
# (tapewise, tapewise-unlist, tapewise-report, tapewise-asm, tapewise-compare and
# tapewise-merge), their manual pages and
# the example tapes those use, and for other programs the library, its
# headers, example programs and manual page, a CMake package (find_package(tapewise) gives tapewise::tapewise)
# and tapewise.pc. Every path is relative to the prefix, so the tree can be
# installed or packaged anywhere.
#
# Where the build makes the page (cmake/page.cmake), also the page under
# share/tapewise/page/, to open from disk.
#
# Each file belongs to one of these components, which cmake/package.cmake
# makes into Debian's packages: program (tapewise), library (libtapewise${TAPEWISE_SOVERSION},
# the shared library of a BUILD_SHARED_LIBS build), development
# (libtapewise-dev) and page (tapewise-page); python/ adds python
# (python3-tapewise).
include(CMakePackageConfigHelpers)

install(TARGETS tapewise tapewise_unlist tapewise_report tapewise_asm tapewise_compare
                tapewise_merge
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES man/tapewise.1 man/tapewise-unlist.1 man/tapewise-report.1 man/tapewise-asm.1
              man/tapewise-compare.1 man/tapewise-merge.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES man/tapewise.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)

# The manual pages carry the version in their footers.
foreach(page man/tapewise.1 man/tapewise-unlist.1 man/tapewise-report.1 man/tapewise-asm.1
             man/tapewise-compare.1 man/tapewise-merge.1 man/tapewise.3)
  file(STRINGS ${page} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"tapewise ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "${page} is not for version ${PROJECT_VERSION}: ${title}")
  endif()
endforeach()

# The copyright and the changelog, where Debian looks for them: once for
# the program in an install, and in each package's own folder when cpack
# makes the libraries' packages. The changelog's one entry is for this
# version, dated when the build was configured, or by SOURCE_DATE_EPOCH
# when that is set.
set(TAPEWISE_MAINTAINER
    "Seed 5284df59 maintainers <maintainers@users.noreply.c-seed-5284df59.example>"
    CACHE STRING "Name and address of the maintainer, for the Debian packages")
string(TIMESTAMP tapewise_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
set(tapewise_docs ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog)
install(FILES ${tapewise_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES ${tapewise_docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libtapewise-dev
        COMPONENT development EXCLUDE_FROM_ALL)

# The example tapes that the manual pages use, and the simulator's scripts
# that run them through a PDP-1, where Debian keeps a package's examples
# (/usr/share/doc/tapewise/examples/); the example programs built on the
# library go with its headers. None is made executable: they are read, or
# given to sh, from there.
install(FILES examples/hello.txt examples/hello.tape examples/words.tape examples/words.list
              examples/worn.tape examples/program.rim examples/hello.mac
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT program)
install(FILES examples/pdp1/run.sh examples/pdp1/read.sim examples/pdp1/punch.sim
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/pdp1 COMPONENT program)
install(FILES examples/damage.cpp examples/kernel.cpp
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libtapewise-dev/examples COMPONENT development)

# The public headers, and nothing of the library's insides.
install(FILES include/tapewise/tapewise.h include/tapewise/program_tape.h
              include/tapewise/program_source.h
              include/tapewise/names.h include/tapewise/octal.h
              include/tapewise/frame_reader.h include/tapewise/places.h
              include/tapewise/assembler.h
              include/tapewise/loader_tape.h
              include/tapewise/tape_comparison.h
              include/tapewise/tape_merge.h
              include/tapewise/sha256.h include/tapewise/tape_report.h
              ${PROJECT_BINARY_DIR}/include/tapewise/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tapewise COMPONENT development)

# The static library always; in a shared build also the shared one, with
# its libtapewise.so link for the linker, and that is what
# tapewise::tapewise names.
set(tapewise_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tapewise)
if(BUILD_SHARED_LIBS)
  install(TARGETS tapewise_lib ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(TARGETS tapewise_shared EXPORT tapewiseTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                  NAMELINK_COMPONENT development)
  install(FILES ${tapewise_docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libtapewise${TAPEWISE_SOVERSION}
          COMPONENT library EXCLUDE_FROM_ALL)
else()
  install(TARGETS tapewise_lib EXPORT tapewiseTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT development)
endif()
install(EXPORT tapewiseTargets NAMESPACE tapewise:: DESTINATION ${tapewise_cmake_dir}
        COMPONENT development)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tapewiseConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES cmake/tapewiseConfig.cmake ${PROJECT_BINARY_DIR}/tapewiseConfigVersion.cmake
        DESTINATION ${tapewise_cmake_dir} COMPONENT development)

# tapewise.pc finds the prefix from its own place, like the CMake package.
file(RELATIVE_PATH tapewise_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" tapewise_pc_to_prefix "${tapewise_pc_to_prefix}")
configure_file(cmake/tapewise.pc.in ${PROJECT_BINARY_DIR}/tapewise.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tapewise.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# The page, where the build makes it: the .html, .css and .js files at the
# top of the page's build's web/ folder, whatever their names, looked for
# when installing, since only the build fills the folder. Under
# share/tapewise/page/ (/usr/share/tapewise/page/ from the package), as
# Debian keeps a program's files that are the same on every architecture
# under /usr/share/<program>/.
if(TAPEWISE_PAGE_WEB)
  install(CODE "set(tapewise_page_web \"${TAPEWISE_PAGE_WEB}\")
                set(tapewise_page_dir \"${CMAKE_INSTALL_DATADIR}/tapewise/page\")" COMPONENT page)
  install(CODE [[
    if(NOT EXISTS "${tapewise_page_web}/index.html")
      message(FATAL_ERROR "The page is not built in ${tapewise_page_web}: build before installing")
    endif()
    file(GLOB tapewise_page_files LIST_DIRECTORIES false "${tapewise_page_web}/*.html"
         "${tapewise_page_web}/*.css" "${tapewise_page_web}/*.js")
    file(INSTALL ${tapewise_page_files} DESTINATION "${CMAKE_INSTALL_PREFIX}/${tapewise_page_dir}")
  ]] COMPONENT page)
  install(FILES ${tapewise_docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tapewise-page
          COMPONENT page EXCLUDE_FROM_ALL)
endif()
