# Run by cpack between installing into its staging folders, one for each
# package, and making the packages, to leave the files as Debian's own tools
# would: manual pages and changelogs gzipped without a name or a time stamp,
# and programs and libraries without debug information or the compiler's
# .comment and .note sections (CPACK_STRIP_FILES strips only the program
# and the shared library, and keeps those).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  set(strip "")
  if(file MATCHES "/share/man/man[0-9]/[^/]+$" OR file MATCHES "/share/doc/[^/]+/changelog$")
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
  elseif(file MATCHES "/bin/[^/]+$" OR file MATCHES "\\.a$")
    set(strip --strip-debug)
  elseif(file MATCHES "\\.so(\\.[0-9]+)*$")
    set(strip --strip-unneeded)
  endif()
  if(strip)
    execute_process(COMMAND "${CPACK_TAPEWISE_STRIP}" ${strip} --remove-section=.comment
                            --remove-section=.note "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
