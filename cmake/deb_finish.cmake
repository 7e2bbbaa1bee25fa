# Run by cpack between installing into its staging folder and making the
# package. Debian keeps manual pages and changelogs gzipped without a name
# or a time stamp, and static libraries without debug information
# (CPACK_STRIP_FILES strips only the program).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file IN LISTS CPACK_TAPEWISE_GZIP)
  execute_process(COMMAND gzip -9nf "${root}/${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE archives "${root}/*.a")
foreach(archive IN LISTS archives)
  execute_process(COMMAND "${CPACK_TAPEWISE_STRIP}" --strip-debug "${archive}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
