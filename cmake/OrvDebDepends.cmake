# Run by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): for the Debian packages, the
# runtime package's Depends from dpkg-shlibdeps on the build's programs and libraries, with
# our own libraries (the build's library folder) taken as private.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(REMOVE_RECURSE "${ORV_DEB_WORK_DIR}")
file(MAKE_DIRECTORY "${ORV_DEB_WORK_DIR}/debian")
file(WRITE "${ORV_DEB_WORK_DIR}/debian/control" "")
execute_process(
  COMMAND dpkg-shlibdeps --ignore-missing-info -l${ORV_DEB_LIBRARY_DIR} -O ${ORV_DEB_BINARIES}
  WORKING_DIRECTORY "${ORV_DEB_WORK_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${status}): ${err}")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${ORV_DEB_RUNTIME_DEPENDS}, ${CMAKE_MATCH_1}")
