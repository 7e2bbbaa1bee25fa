# Run by cpack between installing into its staging folder and making the
# package, to leave the files as Debian's own tools would: manual pages and
# changelogs gzipped without a name or a time stamp, and the program and
# static library without debug information or the compiler's .comment and
# .note sections (CPACK_STRIP_FILES strips only the program, and keeps them).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file IN LISTS CPACK_TAPEWISE_GZIP)
  execute_process(COMMAND gzip -9nf "${root}/${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE archives "${root}/*.a")
foreach(file IN LISTS CPACK_TAPEWISE_PROGRAMS archives)
  if(NOT IS_ABSOLUTE "${file}")
    set(file "${root}/${file}")
  endif()
  execute_process(COMMAND "${CPACK_TAPEWISE_STRIP}" --strip-debug --remove-section=.comment
                          --remove-section=.note "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
