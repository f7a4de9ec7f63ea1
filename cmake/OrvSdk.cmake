# What an integrator builds against, the same on both systems (cmake/OrvInstall.cmake,
# cmake/OrvInstallWindows.cmake): the public headers under include/orvcali/, the C interface's
# header, the examples with their CMakeLists.txt under share/doc/orvcali/examples/, and the CMake
# package under lib/cmake/OrvCali/ (targets OrvCali::OrvCali, OrvCali::C and the libraries they
# need, which the including file installs into the export set OrvCaliTargets, the list
# ORV_EXPORTED_LIBRARIES below). All in the dev component.
include(CMakePackageConfigHelpers)

# The libraries an integrator links, with their names in the package; the C interface
# (orvcali_c, OrvCali::C) is installed with them. The engine is loaded by name, never linked.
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
  framework/win_types.h framework/win_constants.h framework/system_names_off.h
  framework/system_names_on.h framework/window_kind.h framework/window_state.h framework/wnd.h
  hostapi/base_frame.h hostapi/help_opener.h hostapi/lang.h hostapi/mark_mgr.h
  hostapi/optpanel_api.h hostapi/orvbase_api.h hostapi/orvlang_api.h hostapi/set_rv_dialog.h hostapi/vision.h
  platform/cstring.h platform/dynlib.h platform/event.h platform/fault.h platform/files.h
  platform/paths.h platform/platform_api.h platform/text_codec.h platform/written_kind.h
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

# Every public header in one source, as a host includes them (<orvcali/...>), compiled with every
# build: on Windows beside the system's headers (<windows.h>, <commctrl.h>, <commdlg.h>), before
# them and after them, with and without UNICODE; elsewhere alone. A header that clashes with the
# system's, or needs one it does not include, stops the build (framework/README.md, "Beside
# <windows.h>").
set(ORV_HEADER_CHECK_DIR ${CMAKE_BINARY_DIR}/header_check)
set(ours "")
foreach(header ${ORV_PUBLIC_HEADERS})
  string(APPEND ours "#include <orvcali/${header}>\n")
endforeach()
if(WIN32)
  set(system "#include <windows.h>\n#include <commctrl.h>\n#include <commdlg.h>\n")
  set(unicode "#define UNICODE\n#define _UNICODE\n")
  file(CONFIGURE OUTPUT ${ORV_HEADER_CHECK_DIR}/system_first.cpp CONTENT "${system}${ours}")
  file(CONFIGURE OUTPUT ${ORV_HEADER_CHECK_DIR}/system_last.cpp CONTENT "${ours}${system}")
  file(CONFIGURE OUTPUT ${ORV_HEADER_CHECK_DIR}/system_first_unicode.cpp
       CONTENT "${unicode}${system}${ours}")
  file(CONFIGURE OUTPUT ${ORV_HEADER_CHECK_DIR}/system_last_unicode.cpp
       CONTENT "${unicode}${ours}${system}")
  set(sources system_first.cpp system_last.cpp system_first_unicode.cpp system_last_unicode.cpp)
else()
  file(CONFIGURE OUTPUT ${ORV_HEADER_CHECK_DIR}/alone.cpp CONTENT "${ours}")
  set(sources alone.cpp)
endif()
list(TRANSFORM sources PREPEND ${ORV_HEADER_CHECK_DIR}/)
add_library(orv_header_check OBJECT ${sources})
target_include_directories(orv_header_check PRIVATE ${ORV_INCLUDE_ROOT})
target_link_libraries(orv_header_check PRIVATE orv_warnings)
# And no public header uses a name the system's headers turn into its A or W form (SendMessage)
# unless it keeps the name from that macro (tools/system_names_check.py).
if(WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME system_names_check
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/system_names_check.py
                   ${CMAKE_CXX_COMPILER} ${ORV_INCLUDE_ROOT})
endif()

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

set(ORV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvCali)
install(EXPORT OrvCaliTargets NAMESPACE OrvCali:: DESTINATION ${ORV_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvCaliConfig.cmake.in
  ${CMAKE_BINARY_DIR}/OrvCaliConfig.cmake INSTALL_DESTINATION ${ORV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvCaliConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvCaliConfig.cmake ${CMAKE_BINARY_DIR}/OrvCaliConfigVersion.cmake
        DESTINATION ${ORV_CMAKE_DIR} COMPONENT dev)

# The C interface's one header, which includes nothing of ours.
install(FILES ${PROJECT_SOURCE_DIR}/calibration/c_api/orvcali_c.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvcali COMPONENT dev)
