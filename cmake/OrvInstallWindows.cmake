# The Windows SDK: what `cmake --install` puts where, the zips (`cpack -G ZIP`) and the installer
# (`cpack -G NSIS`). The usual layout, each binary stripped of its debug information:
#   bin/                      the programs (orv_package_program), our DLLs beside them (the
#                             module finds its engine beside itself), the MinGW runtime and
#                             the libraries cross-built from Debian's sources (Cairo, OpenCV
#                             and theirs)
#   lib/                      the import libraries (.dll.a), OrvCaliC.def for MSVC's lib.exe,
#                             the CMake package in lib/cmake/OrvCali/ (cmake/OrvSdk.cmake)
#   include/orvcali/          the C++ headers and orvcali_c.h (cmake/OrvSdk.cmake)
#   share/orvcali/lang/, help/  the language tables and the help documents
#   share/doc/orvcali/        the integrator guide, the copyright, the examples, and in
#                             licenses/ those of the cross-built libraries and the glyphs' fonts
# Components: runtime (bin/ and share/orvcali/), dev (the rest), and debug: each binary's debug
# information (bin/NAME.debug, from `objcopy --only-keep-debug`, which the stripped binary names
# by its debug link), outside the full install; its own zip unpacks over the SDK's folder.
# The zip holds runtime and dev as orvcali-VERSION-win64.zip, debug as
# orvcali-VERSION-win64-debug.zip; the installer orvcali-VERSION-win64-setup.exe holds runtime
# and dev, with Start-menu entries for the desktop host (orvcali-host.exe, on the simulated laser)
# and the integrator guide, and an uninstaller.
include(${PROJECT_SOURCE_DIR}/cmake/OrvSdk.cmake)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ORV_WINDOWS_NAME win64)
else()
  set(ORV_WINDOWS_NAME win32)
endif()

# Every binary of ours shipped: the programs, the exported libraries, the C interface, the
# engine, the libraries the tool loads by name (its pictures and its camera commands), the vision
# library with its video and picture codecs libraries (private, as on Linux: no import library in
# lib/), and the libraries of Cairo's drawing loaded by name (the work surface's drawing, the fit
# picture's pixels).
get_property(ORV_WIN_PROGRAMS GLOBAL PROPERTY ORV_PACKAGED_PROGRAMS)  # orv_package_program
set(ORV_WIN_SDK_LIBRARIES ${ORV_EXPORTED_LIBRARIES} orvcali_c)
set(ORV_WIN_BINARIES ${ORV_WIN_PROGRAMS} ${ORV_WIN_SDK_LIBRARIES} galvofit)
foreach(t orvcali_pictures orvcali_camera orv_host_vision orv_video orv_codecs
          orv_surface_drawing orv_picture_library orvcali_host_camera)
  if(TARGET ${t})
    list(APPEND ORV_WIN_BINARIES ${t})
  endif()
endforeach()

# The stripped copy of each binary and its debug file, made in split/ with every build (two
# objcopy runs, a fraction of a second), so that what is packaged is what was tested.
set(ORV_SPLIT_DIR ${CMAKE_BINARY_DIR}/split)
file(MAKE_DIRECTORY ${ORV_SPLIT_DIR})
set(ORV_SPLIT_FILES)
foreach(t ${ORV_WIN_BINARIES})
  get_target_property(name ${t} OUTPUT_NAME)
  if(NOT name)
    set(name ${t})
  endif()
  get_target_property(prefix ${t} PREFIX)  # "lib" for the tool's own libraries
  if(prefix)
    set(name ${prefix}${name})
  endif()
  get_target_property(type ${t} TYPE)
  if(type STREQUAL EXECUTABLE)
    string(APPEND name ${CMAKE_EXECUTABLE_SUFFIX})
  else()
    string(APPEND name ${CMAKE_SHARED_LIBRARY_SUFFIX})
  endif()
  set(stripped ${ORV_SPLIT_DIR}/${name})
  add_custom_command(
    OUTPUT ${stripped} ${stripped}.debug
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${t}> ${stripped}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${stripped}.debug
            $<TARGET_FILE:${t}> ${stripped}
    DEPENDS ${t} COMMENT "Stripping ${name}, its debug information in ${name}.debug" VERBATIM)
  list(APPEND ORV_SPLIT_FILES ${stripped} ${stripped}.debug)
  install(PROGRAMS ${stripped} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES ${stripped}.debug DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debug
          EXCLUDE_FROM_ALL)
endforeach()
# The MinGW runtime and the cross-built libraries, stripped too (Debian's copies carry their debug
# sections: libstdc++ is 24 MB with them, 2 MB without); their debug information stays with
# Debian's packages and the cross builds.
foreach(dll ${ORV_MINGW_RUNTIME_DLLS} ${ORV_CROSS_DLLS})
  get_filename_component(name ${dll} NAME)
  add_custom_command(OUTPUT ${ORV_SPLIT_DIR}/${name}
                     COMMAND ${CMAKE_OBJCOPY} --strip-all ${dll} ${ORV_SPLIT_DIR}/${name}
                     DEPENDS ${dll} COMMENT "Stripping ${name}" VERBATIM)
  list(APPEND ORV_SPLIT_FILES ${ORV_SPLIT_DIR}/${name})
  install(PROGRAMS ${ORV_SPLIT_DIR}/${name} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endforeach()
add_custom_target(orv_split_debug ALL DEPENDS ${ORV_SPLIT_FILES})

# The package's targets: the import libraries for the linker (dev); the DLLs the package names
# are the stripped copies above, so the unstripped ones go to a component nothing packages.
install(TARGETS ${ORV_WIN_SDK_LIBRARIES} EXPORT OrvCaliTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT unstripped EXCLUDE_FROM_ALL
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# The C interface's export list, from which MSVC's lib.exe makes an import library of its own.
install(FILES ${CMAKE_BINARY_DIR}/bin/OrvCaliC.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT dev)

# The language tables as the build writes them for Windows (UTF-16, simhost/CMakeLists.txt); the
# help documents: docs/CMakeLists.txt.
install(FILES ${CMAKE_BINARY_DIR}/bin/lang/zh_CN.lng ${CMAKE_BINARY_DIR}/bin/lang/en.lng
        DESTINATION ${ORV_INSTALL_DATADIR}/lang)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT dev)
if(ORV_CROSS_LICENSES)
  install(FILES ${ORV_CROSS_LICENSES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses)
endif()
if(TARGET orv_pictures)
  install(FILES ${PROJECT_SOURCE_DIR}/pictures/picture_glyphs_licences.txt
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses)
endif()

set(CPACK_VERBATIM_VARIABLES ON)  # the values below reach the packagers as written
set(CPACK_PACKAGE_NAME orvcali)
set(CPACK_PACKAGE_VENDOR orvcali)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Galvo field calibration: the module, its tool and its SDK")
set(CPACK_SYSTEM_NAME ${ORV_WINDOWS_NAME})
set(CPACK_GENERATOR ZIP)
set(CPACK_COMPONENTS_ALL runtime dev debug)
set(CPACK_COMPONENT_RUNTIME_GROUP sdk)
set(CPACK_COMPONENT_DEV_GROUP sdk)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_SDK_FILE_NAME orvcali-${PROJECT_VERSION}-${ORV_WINDOWS_NAME})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME orvcali-${PROJECT_VERSION}-${ORV_WINDOWS_NAME}-debug)
# The installer: runtime and dev as one (nothing to choose), under Program Files, built by
# Debian's nsis with the 64-bit Unicode stub (its default stub is 32-bit, and under 64-bit Wine
# it silently does nothing).
set(CPACK_PACKAGE_INSTALL_DIRECTORY OrvCali)
set(CPACK_NSIS_PACKAGE_NAME "OrvCali ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "OrvCali ${PROJECT_VERSION}")
# $PROGRAMFILES is the stub's own Program Files: C:\Program Files for the 64-bit one (CPack's
# default for a 64-bit build, $PROGRAMFILES64, gives Program Files (x86) under Wine's WoW64).
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
if(ORV_WINDOWS_NAME STREQUAL win64)
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
else()
  set(CPACK_NSIS_DEFINES "Unicode true")
endif()
set(CPACK_NSIS_MENU_LINKS "share/doc/orvcali/integrator-guide.html" "OrvCali integrator guide")
if(TARGET orvcali_host_win32)
  list(PREPEND CPACK_NSIS_MENU_LINKS "bin/orvcali-host.exe" "OrvCali host (simulated laser)")
endif()
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The uninstaller also removes the vendor's key that holds the install key (CPack's uninstaller
# leaves it, empty, behind).
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "DeleteRegKey SHCTX \"Software\\orvcali\\OrvCali\"
  DeleteRegKey /ifempty SHCTX \"Software\\orvcali\"")
# Per generator (read by cpack): the installer is one package of the full install.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/OrvCPackOptions.cmake)
file(WRITE ${CMAKE_BINARY_DIR}/OrvCPackOptions.cmake
     "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
     "  set(CPACK_MONOLITHIC_INSTALL ON)\n"
     "  set(CPACK_PACKAGE_FILE_NAME orvcali-${PROJECT_VERSION}-${ORV_WINDOWS_NAME}-setup)\n"
     "endif()\n")
include(CPack)

# The zip as a user gets it: unpacked into a fresh folder, `orvcali.exe demo` runs from there, and
# a host program elsewhere loads the module from it.
if(ORV_WINE)
  add_test(NAME zip_install_test
           COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/windows_zip_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_CPACK_COMMAND} ${ORV_WINE} ${CMAKE_OBJDUMP} ${CMAKE_OBJCOPY}
                   $<TARGET_FILE:module_folder_probe>)
  # Both run the tests of the Windows faults against their copy (cmake/windows_fault_tests.sh).
  set(fault_tests_env "ORV_CLI_TEST=$<TARGET_FILE:orvcali_cli_test>"
      "ORV_MODULE_HOST_TEST=$<TARGET_FILE:module_host_test>"
      "ORV_CLI_FAULT_CASES=${ORV_CLI_FAULT_CASES}" "ORV_CLI_FAULT_CASES_ZH=${ORV_CLI_FAULT_CASES_ZH}")
  set_tests_properties(zip_install_test PROPERTIES TIMEOUT 300
                       ENVIRONMENT "WINEPREFIX=${ORV_WINEPREFIX};WINEDEBUG=-all")
  set_property(TEST zip_install_test APPEND PROPERTY ENVIRONMENT ${fault_tests_env})
  # The installer: installed silently into Program Files, run, built against, uninstalled. It
  # changes the prefix's Program Files and registry, so no other test runs beside it.
  find_program(ORV_MAKENSIS makensis)
  if(ORV_MAKENSIS)
    add_test(NAME installer_test
             COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/windows_installer_test.sh ${PROJECT_SOURCE_DIR}
                     ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND} ${ORV_WINE}
                     ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-${CMAKE_SYSTEM_PROCESSOR}.cmake)
    set_tests_properties(installer_test PROPERTIES TIMEOUT 300 RUN_SERIAL ON
                         ENVIRONMENT "WINEPREFIX=${ORV_WINEPREFIX};WINEDEBUG=-all")
    set_property(TEST installer_test APPEND PROPERTY ENVIRONMENT ${fault_tests_env})
  endif()
endif()
