# What `cmake --install` puts where (GNUInstallDirs), and the Debian package (CPack, DEB).
#   bin/                        orvcali, orvcali-host, orvcali-gallery (RPATH to lib/orvcali)
#   lib/orvcali/                libOrvCali.so with libGalvoFit.so beside it, and the platform,
#                               framework and host libraries (RPATH $ORIGIN)
#   share/orvcali/lang/         language tables
#   share/orvcali/help/         help documents (docs/CMakeLists.txt)
#   include/orvcali/            the module's public headers
#   lib/cmake/OrvCali/          find_package(OrvCali), target OrvCali::OrvCali
#   lib/pkgconfig/orvcali.pc    pkg-config
#   share/applications/, share/icons/hicolor/scalable/apps/  desktop entry and icon of orvcali-host
#   share/man/man1/orvcali.1    the tool's manual page (apps/orvcali/CMakeLists.txt)
include(CMakePackageConfigHelpers)

set(ORV_PROGRAMS orvcali)
foreach(t orvcali_host orvcali_gallery)
  if(TARGET ${t})
    list(APPEND ORV_PROGRAMS ${t})
  endif()
endforeach()
set_target_properties(${ORV_PROGRAMS} PROPERTIES INSTALL_RPATH "\$ORIGIN/${ORV_LIB_FROM_BINDIR}")
install(TARGETS ${ORV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The libraries an integrator links, exported as one package; the engine is loaded by name.
set(ORV_EXPORTED_LIBRARIES orv_platform orv_calibration)
set_target_properties(orv_platform PROPERTIES EXPORT_NAME Platform)
set_target_properties(orv_calibration PROPERTIES EXPORT_NAME Calibration)
if(TARGET orvcali_module)
  list(APPEND ORV_EXPORTED_LIBRARIES orvcali_module orv_framework orv_host_base)
  set_target_properties(orvcali_module PROPERTIES EXPORT_NAME OrvCali)
  set_target_properties(orv_framework PROPERTIES EXPORT_NAME Framework)
  set_target_properties(orv_host_base PROPERTIES EXPORT_NAME Base)
endif()
if(TARGET orv_host_optpanel)
  list(APPEND ORV_EXPORTED_LIBRARIES orv_host_optpanel)
  set_target_properties(orv_host_optpanel PROPERTIES EXPORT_NAME OptPanel)
endif()
install(TARGETS ${ORV_EXPORTED_LIBRARIES} EXPORT OrvCaliTargets
        LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR})
install(TARGETS galvofit LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR})

install(FILES ${PROJECT_SOURCE_DIR}/lang/zh_CN.lng ${PROJECT_SOURCE_DIR}/lang/en.lng
        DESTINATION ${ORV_INSTALL_DATADIR}/lang)

# The module's public headers: those that declare its exported classes and what they include,
# under include/orvcali/ with the repository's folders (#include "calibration/cal_alg.h").
set(ORV_PUBLIC_HEADERS
  calibration/cal_alg.h calibration/cor_file.h calibration/galvo_cal_record.h
  calibration/ini_file.h calibration/ini_registry.h calibration/calibration_api.h module/orvcali_api.h
  calibration/run_log.h calibration/util.h
  dialogs/ccd/ccd_gal_cal.h dialogs/ccd/dlg_ccd_cal.h dialogs/ccd/picture_convert_tips.h
  dialogs/ccd/xiangji_cal.h dialogs/manual/dlg_cal_man.h dialogs/verification/dlg_cal_lsm.h
  framework/afx.h framework/controls.h framework/data_exchange.h framework/dialog.h
  framework/dialog_template.h framework/framework_api.h framework/front_end.h
  framework/grid_ctrl.h framework/operator_services.h framework/resources.h
  framework/win_types.h framework/window_state.h framework/wnd.h
  hostapi/base_frame.h hostapi/help_opener.h hostapi/lang.h hostapi/mark_mgr.h
  hostapi/optpanel_api.h hostapi/orvbase_api.h hostapi/set_rv_dialog.h hostapi/vision.h
  platform/cstring.h platform/dynlib.h platform/event.h platform/files.h
  platform/paths.h platform/platform_api.h platform/text_codec.h
  resources/resource_ids.h)
foreach(header ${ORV_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvcali/${folder})
endforeach()

set(ORV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvCali)
install(EXPORT OrvCaliTargets NAMESPACE OrvCali:: DESTINATION ${ORV_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvCaliConfig.cmake.in
  ${CMAKE_BINARY_DIR}/OrvCaliConfig.cmake INSTALL_DESTINATION ${ORV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvCaliConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvCaliConfig.cmake ${CMAKE_BINARY_DIR}/OrvCaliConfigVersion.cmake
        DESTINATION ${ORV_CMAKE_DIR})

# pkg-config, relocatable: the prefix is found from the .pc file's own folder.
file(RELATIVE_PATH ORV_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ORV_PC_PREFIX_FROM_PCDIR "${ORV_PC_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/orvcali.pc.in ${CMAKE_BINARY_DIR}/orvcali.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvcali.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET orvcali_host)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/orvcali-host.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/orvcali-host.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# cpack -G DEB in the build folder: one package with everything above, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvcali)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Galvo field calibration for laser markers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Marks test figures, takes the measured positions of the marks, fits the field's distortion "
  "and writes the correction file; with a desktop host and a command-line tool on a simulated "
  "scan head.")
set(CPACK_PACKAGE_CONTACT "orvcali maintainers <orvcali@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries' packages come from dpkg-shlibdeps; what is loaded at run time is named here:
# Qt's platform plug-ins (xcb), the CJK font of the dialogs, the help viewer.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

# Install into a temporary prefix and run the programs from there with the trees hidden.
if(TARGET orvcali_host AND TARGET orvcali_gallery)
  add_test(NAME install_test
           COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/install_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR} $<IF:$<BOOL:${ORV_SANITIZE}>,ON,OFF> ${CMAKE_COMMAND})
  set_tests_properties(install_test PROPERTIES TIMEOUT 300)
endif()
