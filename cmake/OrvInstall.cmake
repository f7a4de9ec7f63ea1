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
get_property(ORV_PROGRAMS GLOBAL PROPERTY ORV_PACKAGED_PROGRAMS)  # orv_package_program
# The headers, the examples, the CMake package and the list of exported libraries, as the
# Windows SDK has them too.
include(${PROJECT_SOURCE_DIR}/cmake/OrvSdk.cmake)
set_target_properties(${ORV_PROGRAMS} PROPERTIES INSTALL_RPATH "\$ORIGIN/${ORV_LIB_FROM_BINDIR}")
install(TARGETS ${ORV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
# itself (libOrvCaliC.so.1).
install(TARGETS orvcali_c EXPORT OrvCaliTargets
        LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
# Private libraries loaded by our programs alone: the vision service on OpenCV (linked by the
# host's and the tool's camera libraries); loaded by name, without a SONAME version as the
# engine: its video and picture codecs libraries (on the first camera or video opened, the first
# picture file read or written), the tool's camera and pictures libraries (when such a command
# runs), the host's camera library (when its window is built), and the work surface's drawing
# and the fit picture's pixels (Cairo: on the first sheet or fit picture drawn).
set(ORV_PRIVATE_LIBRARIES galvofit)
if(TARGET orv_host_vision)
  if(NOT WIN32)
    set_target_properties(orv_host_vision PROPERTIES
                          VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  install(TARGETS orv_host_vision LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR} NAMELINK_SKIP)
  list(APPEND ORV_PRIVATE_LIBRARIES orv_host_vision)
endif()
foreach(t orv_video orv_codecs orvcali_camera orvcali_pictures orvcali_host_camera
          orv_surface_drawing orv_picture_library)
  if(TARGET ${t})
    install(TARGETS ${t} LIBRARY DESTINATION ${ORV_INSTALL_LIBDIR})
    list(APPEND ORV_PRIVATE_LIBRARIES ${t})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/lang/zh_CN.lng ${PROJECT_SOURCE_DIR}/lang/en.lng
        DESTINATION ${ORV_INSTALL_DATADIR}/lang)

# The examples print what orvcali map prints, for a point inside the field and one beyond it.
foreach(example map_point map_point_c)
  add_test(NAME ${example}_example COMMAND sh -c
           "for p in '40 -40' '-12.5 3.25' '300 -300'; do a=$($<TARGET_FILE:${example}> ${PROJECT_SOURCE_DIR}/samples/sample.cor $p) && b=$(echo $p | $<TARGET_FILE:orvcali> map ${PROJECT_SOURCE_DIR}/samples/sample.cor) && test \"$a\" = \"$b\" || { echo \"$p: '$a' against '$b'\"; exit 1; }; done")
endforeach()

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
