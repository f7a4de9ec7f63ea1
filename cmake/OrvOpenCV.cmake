# OpenCV from Debian's per-module development packages (libopencv-core-dev and its siblings),
# which ship headers and libraries but no CMake package file: one imported target per module,
# orv_opencv_<module>. Required on Linux; the Windows build goes without it when it finds none
# (ORV_HAVE_OPENCV tells).
set(ORV_HAVE_OPENCV ON)
set(orv_opencv_required REQUIRED)
if(WIN32)
  set(orv_opencv_required)
endif()
find_path(ORV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 ${orv_opencv_required})
foreach(module core imgproc calib3d imgcodecs videoio)
  find_library(ORV_OPENCV_${module}_LIBRARY opencv_${module} ${orv_opencv_required})
  if(NOT ORV_OPENCV_INCLUDE_DIR OR NOT ORV_OPENCV_${module}_LIBRARY)
    set(ORV_HAVE_OPENCV OFF)
    continue()
  endif()
  add_library(orv_opencv_${module} UNKNOWN IMPORTED)
  set_target_properties(orv_opencv_${module} PROPERTIES
    IMPORTED_LOCATION ${ORV_OPENCV_${module}_LIBRARY}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR}
    INTERFACE_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR})
endforeach()
