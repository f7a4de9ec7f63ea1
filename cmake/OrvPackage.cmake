# The Debian packages, built by `cpack -G DEB` in the build folder, installed under /usr:
#   orvcali      the programs, the libraries (versioned names) and the engine in lib/orvcali/,
#                the data in share/orvcali/, the manual pages, share/doc/orvcali/
#   orvcali-dev  headers, CMake package, orvcali.pc and the libraries' unversioned links
# cmake/debian/ holds the copyright, the changelog and README.Debian (the notes on the private
# library folder). `package_test` builds both and runs lintian on them.
# Other platforms' packages (Windows: ZIP) are set up apart; nothing here applies to them.
if(WIN32)
  return()
endif()

set(ORV_PACKAGE_MAINTAINER "orvcali maintainers <maintainers@orvcali.example>" CACHE STRING
    "Maintainer field of the Debian packages (name <address>)")

# copyright, changelog.gz (gzip -9n, as Debian wants it) and README.Debian in each package's
# share/doc/PACKAGE.
set(ORV_DEB_DIR ${CMAKE_BINARY_DIR}/debian)
add_custom_command(
  OUTPUT ${ORV_DEB_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_DEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${ORV_DEB_DIR}/changelog
  COMMAND gzip -9nf ${ORV_DEB_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
  COMMENT "Compressing the package changelog" VERBATIM)
add_custom_target(orv_deb_changelog ALL DEPENDS ${ORV_DEB_DIR}/changelog.gz)
foreach(component runtime dev)
  if(component STREQUAL dev)
    set(package orvcali-dev)
  else()
    set(package orvcali)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${ORV_DEB_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/README.Debian
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvcali COMPONENT runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvcali)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME orvcali)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME orvcali-dev)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION science)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Galvo field calibration for laser markers
Marks test figures on a laser marker's galvo scanner, takes the measured
positions of the marks (typed, imported or read by a camera), fits the
field's distortion and writes the correction file that the marking card
applies.
.
This package holds the calibration module and its correction engine, the
command-line tool orvcali, the desktop host orvcali-host and the dialog
gallery orvcali-gallery; everything also runs on a simulated scan head,
work surface and camera.")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "Galvo field calibration for laser markers - development files
Headers of the calibration module, its CMake package (find_package(OrvCali),
target OrvCali::OrvCali) and orvcali.pc, for programs that open correction
files or show the module's dialogs.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "orvcali (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "xdg-utils")

# Dependencies. CPack's own dpkg-shlibdeps run would also add ldconfig calls to the maintainer
# scripts for any library below /usr/lib, our private folder included, where ldconfig has
# nothing to do; so dpkg-shlibdeps runs here on the build's binaries (cmake/OrvDebDepends.cmake)
# and the package has no maintainer scripts. Named by hand is what is loaded at run time: Qt's
# platform plug-ins (xcb) and the CJK font of the dialogs.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(ORV_DEB_RUNTIME_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
set(ORV_DEB_BINARIES)
foreach(t ${ORV_PROGRAMS} ${ORV_EXPORTED_LIBRARIES} ${ORV_PRIVATE_LIBRARIES})
  list(APPEND ORV_DEB_BINARIES "$<TARGET_FILE:${t}>")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/OrvCPackOptions.cmake CONTENT
"set(ORV_DEB_BINARIES \"${ORV_DEB_BINARIES}\")
set(ORV_DEB_LIBRARY_DIR \"${CMAKE_LIBRARY_OUTPUT_DIRECTORY}\")
set(ORV_DEB_WORK_DIR \"${CMAKE_BINARY_DIR}/_CPack_shlibdeps\")
set(ORV_DEB_RUNTIME_DEPENDS \"${ORV_DEB_RUNTIME_DEPENDS}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/OrvDebDepends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/OrvCPackOptions.cmake)
include(CPack)

# Both packages built and checked by lintian (errors fail; warnings are shown).
find_program(ORV_LINTIAN lintian)
if(ORV_LINTIAN AND NOT ORV_SANITIZE AND NOT ORV_TSAN)
  add_test(NAME package_test
           COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/package_test.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_VERSION} ${CMAKE_CPACK_COMMAND})
  set_tests_properties(package_test PROPERTIES TIMEOUT 300)
endif()
