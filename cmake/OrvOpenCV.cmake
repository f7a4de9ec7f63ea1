# OpenCV: one imported target per module, orv_opencv_<module>.
# Linux: Debian's per-module development packages (libopencv-core-dev and its siblings), which
# ship headers and libraries but no CMake package file; required.
# Windows: the cross build of scripts/cross/opencv.sh, whose prefix ORV_OPENCV_PREFIX names
# (scripts/windows.sh passes it); its DLLs and those they load are copied beside the programs
# (ORV_OPENCV_DLLS, installed by cmake/OrvInstallWindows.cmake). Without a prefix the Windows
# build goes without OpenCV (ORV_HAVE_OPENCV tells).
set(ORV_HAVE_OPENCV ON)
set(ORV_OPENCV_DLLS)
if(WIN32)
  set(ORV_OPENCV_PREFIX "" CACHE PATH "The Windows OpenCV built by scripts/cross/opencv.sh")
  if(NOT ORV_OPENCV_PREFIX)
    set(ORV_HAVE_OPENCV OFF)
    return()
  endif()
  find_path(ORV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATHS ${ORV_OPENCV_PREFIX}/include/opencv4
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  foreach(module core imgproc calib3d imgcodecs videoio)
    file(GLOB implib ${ORV_OPENCV_PREFIX}/lib/libopencv_${module}[0-9]*.dll.a)
    file(GLOB dll ${ORV_OPENCV_PREFIX}/bin/libopencv_${module}[0-9]*.dll)
    if(NOT implib OR NOT dll)
      message(FATAL_ERROR "OpenCV's ${module} is not in ${ORV_OPENCV_PREFIX}")
    endif()
    add_library(orv_opencv_${module} SHARED IMPORTED)
    set_target_properties(orv_opencv_${module} PROPERTIES
      IMPORTED_IMPLIB ${implib} IMPORTED_LOCATION ${dll}
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR}
      INTERFACE_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR})
  endforeach()
  # Every DLL of the prefix: the modules, those they need (features2d, flann) and the libraries
  # they link (zlib, libpng), which opencv.sh puts beside them.
  file(GLOB ORV_OPENCV_DLLS ${ORV_OPENCV_PREFIX}/bin/*.dll)
  file(COPY ${ORV_OPENCV_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
  return()
endif()

find_path(ORV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc calib3d imgcodecs videoio)
  find_library(ORV_OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(orv_opencv_${module} UNKNOWN IMPORTED)
  set_target_properties(orv_opencv_${module} PROPERTIES
    IMPORTED_LOCATION ${ORV_OPENCV_${module}_LIBRARY}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR}
    INTERFACE_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR})
endforeach()
