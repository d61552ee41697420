# Run by cpack on its staging folder before the Debian package is made: the manual pages and the
# changelog gzipped as Debian wants them (gzip -9n: no name, no time stamp, so the same bytes
# from build to build). A `cmake --install` keeps them plain.
set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB to_compress ${staged}/share/man/man1/*.1)
list(APPEND to_compress ${staged}/share/doc/${CPACK_PACKAGE_NAME}/changelog)
foreach(path IN LISTS to_compress)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "cpack staged no ${path}")
  endif()
  execute_process(COMMAND gzip -9n ${path} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${path} failed: ${status}")
  endif()
endforeach()
