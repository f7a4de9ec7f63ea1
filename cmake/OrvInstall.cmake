# What `cmake --install` puts where (GNUInstallDirs), and the Debian package (CPack, DEB).
#   bin/                        orvcali, orvcali-host, orvcali-gallery (RPATH to lib/orvcali)
#   lib/orvcali/                libOrvCali.so with libGalvoFit.so beside it, and the platform,
#                               framework and host libraries (RPATH $ORIGIN)
#   share/orvcali/lang/         language tables
#   share/orvcali/help/         help documents (docs/CMakeLists.txt)
#   include/orvcali/            the module's public headers, and orvcali_c.h, the C interface
#   lib/cmake/OrvCali/          find_package(OrvCali), target OrvCali::OrvCali
#   lib/pkgconfig/orvcali.pc    pkg-config (orvcali-c.pc: the C interface alone)
#   share/applications/, share/icons/hicolor/scalable/apps/  desktop entry and icon of orvcali-host
#   share/man/man1/orvcali.1.gz the tool's manual page (apps/orvcali/CMakeLists.txt)
#   share/doc/orvcali/          copyright, changelog.gz, README.Debian (cmake/OrvPackage.cmake)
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
  list(APPEND ORV_EXPORTED_LIBRARIES orvcali_module orv_framework orv_host_base orv_host_lang)
  set_target_properties(orv_host_lang PROPERTIES EXPORT_NAME Lang)
  set_target_properties(orvcali_module PROPERTIES EXPORT_NAME OrvCali)
  set_target_properties(orv_framework PROPERTIES EXPORT_NAME Framework)
  set_target_properties(orv_host_base PROPERTIES EXPORT_NAME Base)
endif()
if(TARGET orv_host_optpanel)
  list(APPEND ORV_EXPORTED_LIBRARIES orv_host_optpanel)
  set_target_properties(orv_host_optpanel PROPERTIES EXPORT_NAME OptPanel)
endif()
# Versioned SONAMEs (libOrvCali.so.0 -> libOrvCali.so.0.1) where the platform has them; the
# engine keeps its plain name: the module loads it by that name, no one links it.
if(NOT WIN32)
  set_target_properties(${ORV_EXPORTED_LIBRARIES} PROPERTIES
                        VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endif()
install(TARGETS ${ORV_EXPORTED_LIBRARIES} EXPORT OrvCaliTargets
        LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(TARGETS galvofit LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR})
# The C interface (calibration/c_api): target OrvCali::C, its SONAME versioned by the interface
# itself (libOrvCaliC.so.1), and its one header, which includes nothing of ours.
install(TARGETS orvcali_c EXPORT OrvCaliTargets
        LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/calibration/c_api/orvcali_c.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvcali COMPONENT dev)
# Private libraries loaded by our programs alone: the vision service on OpenCV (linked by the
# host and by the tool's camera library), its video library, which it loads by name on the first
# camera or video opened, and the tool's camera library, which the tool loads by name when a
# camera command runs, and its pictures library (no SONAME version, as the engine).
set(ORV_PRIVATE_LIBRARIES galvofit)
if(TARGET orv_host_vision)
  if(NOT WIN32)
    set_target_properties(orv_host_vision PROPERTIES
                          VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  install(TARGETS orv_host_vision LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR} NAMELINK_SKIP)
  list(APPEND ORV_PRIVATE_LIBRARIES orv_host_vision)
endif()
foreach(t orv_video orvcali_camera orvcali_pictures)
  if(TARGET ${t})
    install(TARGETS ${t} LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR})
    list(APPEND ORV_PRIVATE_LIBRARIES ${t})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/lang/zh_CN.lng ${PROJECT_SOURCE_DIR}/lang/en.lng
        DESTINATION ${ORV_INSTALL_DATADIR}/lang)

# The module's public headers: those that declare its exported classes and what they include,
# under include/orvcali/ with the repository's folders. Integrators' include path is include/
# alone (#include <orvcali/calibration/cal_alg.h>), so the installed copies name each other
# <orvcali/...>: they are made at configure time in build/include/orvcali/ (again whenever a
# header changes), and an include of ours that is not itself installed stops the configuration.
set(ORV_PUBLIC_HEADERS
  calibration/cal_alg.h calibration/cor_file.h calibration/cor_open.h record/galvo_cal_record.h
  calibration/ini_file.h calibration/ini_registry.h calibration/calibration_api.h
  dialogs/common/orvcali_api.h
  calibration/run_log.h calibration/util.h
  dialogs/ccd/ccd_gal_cal.h dialogs/ccd/dlg_ccd_cal.h dialogs/ccd/picture_convert_tips.h
  dialogs/ccd/xiangji_cal.h dialogs/manual/dlg_cal_man.h dialogs/verification/dlg_cal_lsm.h
  framework/afx.h framework/controls.h framework/data_exchange.h framework/dialog.h
  framework/dialog_template.h framework/framework_api.h framework/front_end.h
  framework/grid_ctrl.h framework/operator_services.h framework/resources.h
  framework/win_types.h framework/window_state.h framework/wnd.h
  hostapi/base_frame.h hostapi/help_opener.h hostapi/lang.h hostapi/mark_mgr.h
  hostapi/optpanel_api.h hostapi/orvbase_api.h hostapi/orvlang_api.h hostapi/set_rv_dialog.h hostapi/vision.h
  platform/cstring.h platform/dynlib.h platform/event.h platform/fault.h platform/files.h
  platform/paths.h platform/platform_api.h platform/text_codec.h
  resources/resource_ids.h
  dialogs/common/cal_form.h dialogs/common/mark_run.h framework/local_text.h
  framework/runtime_class.h)
set(ORV_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
foreach(header ${ORV_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  set(source ${PROJECT_SOURCE_DIR}/${header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REGEX MATCHALL "#include \"[a-z_]+/[^\"]+\"" ours "${text}")
  foreach(line ${ours})
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" named "${line}")
    if(NOT named IN_LIST ORV_PUBLIC_HEADERS)
      message(FATAL_ERROR "${header} includes ${named}, which is not installed (ORV_PUBLIC_HEADERS)")
    endif()
  endforeach()
  string(REGEX REPLACE "#include \"([a-z_]+/[^\"]+)\"" "#include <orvcali/\\1>" text "${text}")
  file(CONFIGURE OUTPUT ${ORV_INCLUDE_ROOT}/orvcali/${header} CONTENT "${text}" @ONLY)
  install(FILES ${ORV_INCLUDE_ROOT}/orvcali/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvcali/${folder} COMPONENT dev)
endforeach()

# The integrators' examples, map_point FILE.cor X Y in C++ and map_point_c in C, with their
# CMakeLists.txt: installed beside the package's documents, built here against the copies above
# so that they cannot rot.
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/map_point.cpp
              ${PROJECT_SOURCE_DIR}/docs/examples/map_point_c.c
              ${PROJECT_SOURCE_DIR}/docs/examples/CMakeLists.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT dev)
add_executable(map_point ${PROJECT_SOURCE_DIR}/docs/examples/map_point.cpp)
target_include_directories(map_point PRIVATE ${ORV_INCLUDE_ROOT})
target_link_libraries(map_point PRIVATE orv_calibration)
add_executable(map_point_c ${PROJECT_SOURCE_DIR}/docs/examples/map_point_c.c)
target_link_libraries(map_point_c PRIVATE orvcali_c)
add_dependencies(map_point galvofit)
add_dependencies(map_point_c galvofit)
# Both print what orvcali map prints, for a point inside the field and one beyond it.
foreach(example map_point map_point_c)
  add_test(NAME ${example}_example COMMAND sh -c
           "for p in '40 -40' '-12.5 3.25' '300 -300'; do a=$($<TARGET_FILE:${example}> ${PROJECT_SOURCE_DIR}/samples/sample.cor $p) && b=$(echo $p | $<TARGET_FILE:orvcali> map ${PROJECT_SOURCE_DIR}/samples/sample.cor) && test \"$a\" = \"$b\" || { echo \"$p: '$a' against '$b'\"; exit 1; }; done")
endforeach()

set(ORV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvCali)
install(EXPORT OrvCaliTargets NAMESPACE OrvCali:: DESTINATION ${ORV_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvCaliConfig.cmake.in
  ${CMAKE_BINARY_DIR}/OrvCaliConfig.cmake INSTALL_DESTINATION ${ORV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvCaliConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvCaliConfig.cmake ${CMAKE_BINARY_DIR}/OrvCaliConfigVersion.cmake
        DESTINATION ${ORV_CMAKE_DIR} COMPONENT dev)

# pkg-config, relocatable: the prefix is found from the .pc file's own folder.
file(RELATIVE_PATH ORV_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ORV_PC_PREFIX_FROM_PCDIR "${ORV_PC_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/orvcali.pc.in ${CMAKE_BINARY_DIR}/orvcali.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/orvcali-c.pc.in ${CMAKE_BINARY_DIR}/orvcali-c.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvcali.pc ${CMAKE_BINARY_DIR}/orvcali-c.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

if(TARGET orvcali_host)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/orvcali-host.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/orvcali-host.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/OrvPackage.cmake)

# Install into a temporary prefix and run the programs from there with the trees hidden.
if(TARGET orvcali_host AND TARGET orvcali_gallery)
  add_test(NAME install_test
           COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/install_test.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR} $<IF:$<BOOL:${ORV_SANITIZE}>,ON,OFF> ${CMAKE_COMMAND})
  set_tests_properties(install_test PROPERTIES TIMEOUT 300)
endif()
