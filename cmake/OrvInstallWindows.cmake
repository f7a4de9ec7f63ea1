# What `cmake --install` and `cpack -G ZIP` put where in the Windows build: one folder with the
# programs, our DLLs side by side (the module finds its engine beside itself) and the MinGW
# runtime, and under it lang/ and help/, where the programs look beside themselves.
set(ORV_WIN_DLLS orv_platform galvofit)
foreach(t orv_calibration orvcali_c orv_framework orvcali_module orv_host_lang orv_host_base
          orv_host_optpanel orvcali_pictures)
  if(TARGET ${t})
    list(APPEND ORV_WIN_DLLS ${t})
  endif()
endforeach()
install(TARGETS ${ORV_WIN_DLLS} RUNTIME DESTINATION . LIBRARY DESTINATION .)
if(TARGET orvcali)
  install(TARGETS orvcali RUNTIME DESTINATION .)
endif()
install(FILES ${ORV_MINGW_RUNTIME_DLLS} DESTINATION .)
# The libraries cross-built from Debian's sources (Cairo and what it needs, cmake/OrvWindows.cmake)
# beside them, their licences and those of the fonts the pictures' glyphs come from in licenses/.
if(ORV_CROSS_DLLS)
  install(FILES ${ORV_CROSS_DLLS} DESTINATION .)
endif()
if(TARGET orv_pictures)
  install(FILES ${ORV_CROSS_LICENSES} ${PROJECT_SOURCE_DIR}/pictures/picture_glyphs_licences.txt
          DESTINATION licenses)
endif()
# The language tables as the build writes them for Windows (UTF-16, simhost/CMakeLists.txt).
install(FILES ${CMAKE_BINARY_DIR}/bin/lang/zh_CN.lng ${CMAKE_BINARY_DIR}/bin/lang/en.lng
        DESTINATION lang)
# The help documents: docs/CMakeLists.txt installs them to help/.

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME orvcali)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# The zip as a user gets it: unpacked into a fresh folder, `orvcali.exe demo` runs from there, and
# a host program elsewhere loads the module from it.
if(ORV_WINE64)
  add_test(NAME zip_install_test
           COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/windows_zip_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_CPACK_COMMAND} ${ORV_WINE64} $<TARGET_FILE:module_folder_probe>)
  set_tests_properties(zip_install_test PROPERTIES TIMEOUT 300
                       ENVIRONMENT "WINEPREFIX=${ORV_WINEPREFIX};WINEDEBUG=-all")
endif()
