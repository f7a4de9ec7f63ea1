# OpenCV: one imported target per module, orv_opencv_<module>.
# Linux: Debian's per-module development packages (libopencv-core-dev and its siblings), which
# ship headers and libraries but no CMake package file; required.
# Windows: the cross build of scripts/cross/opencv.sh, one of the prefixes scripts/windows.sh
# passes (ORV_CROSS_PREFIXES, cmake/OrvWindows.cmake, which puts its DLLs and those of the zlib
# and libpng prefixes beside the programs). Without it the Windows build goes without OpenCV
# (ORV_HAVE_OPENCV tells) and the camera commands say they are not in this build.
set(ORV_HAVE_OPENCV ON)
if(WIN32)
  set(opencv_prefix)
  foreach(prefix ${ORV_CROSS_PREFIXES})
    if(EXISTS "${prefix}/include/opencv4/opencv2/core.hpp")
      set(opencv_prefix ${prefix})
    endif()
  endforeach()
  if(NOT opencv_prefix)
    message(STATUS "No OpenCV for Windows (scripts/cross/opencv.sh): no camera in this build")
    set(ORV_HAVE_OPENCV OFF)
    return()
  endif()
  foreach(module core imgproc calib3d imgcodecs videoio)
    file(GLOB implib ${opencv_prefix}/lib/libopencv_${module}[0-9]*.dll.a)
    file(GLOB dll ${opencv_prefix}/bin/libopencv_${module}[0-9]*.dll)
    if(NOT implib OR NOT dll)
      message(FATAL_ERROR "OpenCV's ${module} is not in ${opencv_prefix}")
    endif()
    add_library(orv_opencv_${module} SHARED IMPORTED)
    set_target_properties(orv_opencv_${module} PROPERTIES
      IMPORTED_IMPLIB ${implib} IMPORTED_LOCATION ${dll}
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${opencv_prefix}/include/opencv4
      INTERFACE_INCLUDE_DIRECTORIES ${opencv_prefix}/include/opencv4)
  endforeach()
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
