# What `cmake --install` lays out under the prefix: the program and its
# manual page, and for other programs the library, its headers, a CMake
# package (find_package(tapewise) gives tapewise::tapewise) and tapewise.pc.
# Every path is relative to the prefix, so the tree can be installed or
# packaged anywhere.
include(CMakePackageConfigHelpers)

install(TARGETS tapewise RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/tapewise.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright and the changelog, where Debian looks for them. The
# changelog's one entry is for this version, dated when the build was
# configured, or by SOURCE_DATE_EPOCH when that is set.
set(TAPEWISE_MAINTAINER
    "Seed 5284df59 maintainers <maintainers@users.noreply.c-seed-5284df59.example>"
    CACHE STRING "Name and address of the maintainer, for the Debian package")
string(TIMESTAMP tapewise_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The public headers, and nothing of the library's insides.
install(FILES include/tapewise/tapewise.h ${PROJECT_BINARY_DIR}/include/tapewise/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tapewise)

set(tapewise_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tapewise)
install(TARGETS tapewise_lib EXPORT tapewiseTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT tapewiseTargets NAMESPACE tapewise:: DESTINATION ${tapewise_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tapewiseConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES cmake/tapewiseConfig.cmake ${PROJECT_BINARY_DIR}/tapewiseConfigVersion.cmake
        DESTINATION ${tapewise_cmake_dir})

# tapewise.pc finds the prefix from its own place, like the CMake package.
file(RELATIVE_PATH tapewise_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" tapewise_pc_to_prefix "${tapewise_pc_to_prefix}")
configure_file(cmake/tapewise.pc.in ${PROJECT_BINARY_DIR}/tapewise.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tapewise.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
