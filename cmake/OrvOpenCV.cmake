# OpenCV from Debian's per-module development packages (libopencv-core-dev and its siblings),
# which ship headers and libraries but no CMake package file: one imported target per module,
# orv_opencv_<module>.
find_path(ORV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc calib3d imgcodecs videoio)
  find_library(ORV_OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(orv_opencv_${module} UNKNOWN IMPORTED)
  set_target_properties(orv_opencv_${module} PROPERTIES
    IMPORTED_LOCATION ${ORV_OPENCV_${module}_LIBRARY}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR}
    INTERFACE_INCLUDE_DIRECTORIES ${ORV_OPENCV_INCLUDE_DIR})
endforeach()
