#!/usr/bin/env bash
# OpenCV for Windows x64, cross-built with MinGW-w64 from Debian's source package (the version the
# Linux build uses): only the modules the vision library takes (core, imgproc, calib3d with
# features2d and flann, imgcodecs with PNG and JPEG, videoio on Media Foundation), as DLLs, with
# no GUI, no Python, no Java and no tests. It is built as Debian builds it where that bears on
# the figures (-O2; SSE2 as the baseline, the wider instruction sets chosen at run time; Eigen),
# so that it computes what the Linux build computes. Built once per machine into the cache
# (sources.sh), with zlib, libpng and libjpeg-turbo from the scripts beside it; prints the prefix
# on its last line. opencv-mingw-msmf.patch lets the Media Foundation back end build with
# MinGW-w64 (OpenCV builds it with Microsoft's compiler only).
#   bash scripts/cross/opencv.sh      (ORV_JOBS: parallel jobs, default every core)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sources.sh"
bash "$here/../deps.sh" --no-install-recommends g++-mingw-w64-x86-64-posix cmake ninja-build \
  libeigen3-dev dpkg-dev >&2

zlib=$(bash "$here/zlib.sh" | tail -n 1)
png=$(bash "$here/libpng.sh" | tail -n 1)
jpeg=$(bash "$here/libjpeg-turbo.sh" | tail -n 1)

# GCC for 64-bit Windows cannot align the stack for 32-byte AVX spills and still writes them with
# aligned moves, which fault at random in the AVX2 and AVX-512 code that OpenCV picks at run time:
# the assembler writes every aligned vector move as an unaligned one (as fast on such CPUs).
# No parallel framework (OpenCV's own choice for MinGW): its loops run on the calling thread.
# OpenCV's pthreads pool works with winpthreads but spins while it waits, and under Wine on a busy
# machine that made `orvcali camera calibrate` on five photographs take 12 s instead of 1 s.
flags="-Wa,-muse-unaligned-vector-move"
options="-DBUILD_SHARED_LIBS=ON -DBUILD_LIST=core,imgproc,calib3d,imgcodecs,videoio
-DBUILD_opencv_apps=OFF -DBUILD_opencv_world=OFF -DBUILD_opencv_python2=OFF
-DBUILD_opencv_python3=OFF -DBUILD_opencv_js=OFF -DBUILD_JAVA=OFF -DBUILD_TESTS=OFF
-DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_PACKAGE=OFF
-DBUILD_ZLIB=OFF -DBUILD_PNG=OFF -DBUILD_JPEG=OFF -DBUILD_TIFF=OFF -DBUILD_WEBP=OFF
-DBUILD_OPENJPEG=OFF -DBUILD_OPENEXR=OFF -DBUILD_PROTOBUF=OFF -DBUILD_ITT=OFF
-DBUILD_INFO_SKIP_TIMESTAMP=ON -DENABLE_PRECOMPILED_HEADERS=OFF -DOPENCV_DOWNLOAD_TRIES_LIST=
-DCPU_BASELINE=SSE2 -DCPU_BASELINE_DISABLE=SSE3
-DCMAKE_C_FLAGS=$flags -DCMAKE_CXX_FLAGS=$flags -DCMAKE_C_FLAGS_RELEASE=-O2
-DCMAKE_CXX_FLAGS_RELEASE=-O2
-DWITH_PNG=ON -DWITH_JPEG=ON -DWITH_MSMF=ON -DWITH_MSMF_DXVA=OFF -DVIDEOIO_ENABLE_PLUGINS=OFF
-DWITH_EIGEN=ON
-DEIGEN_INCLUDE_PATH=/usr/include/eigen3
-DWITH_WIN32UI=OFF -DWITH_GTK=OFF -DWITH_QT=OFF -DWITH_OPENGL=OFF -DWITH_VTK=OFF
-DWITH_DSHOW=OFF -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_OBSENSOR=OFF -DWITH_1394=OFF
-DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF
-DWITH_GDAL=OFF -DWITH_GDCM=OFF -DWITH_IMGCODEC_HDR=OFF -DWITH_IMGCODEC_SUNRASTER=OFF
-DWITH_IMGCODEC_PXM=OFF -DWITH_IMGCODEC_PFM=OFF -DWITH_OPENCL=OFF -DWITH_DIRECTX=OFF
-DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_TBB=OFF -DWITH_LAPACK=OFF -DWITH_PROTOBUF=OFF
-DWITH_QUIRC=OFF -DWITH_ADE=OFF -DWITH_CAROTENE=OFF -DWITH_CUDA=OFF -DWITH_VA=OFF
-DWITH_VA_INTEL=OFF -DWITH_MFX=OFF -DWITH_OPENVX=OFF -DWITH_HALIDE=OFF -DWITH_VULKAN=OFF
-DWITH_OPENVINO=OFF -DWITH_TENGINE=OFF -DWITH_TIMVX=OFF -DWITH_ONNX=OFF -DWITH_LIBREALSENSE=OFF
-DZLIB_LIBRARY=$zlib/lib/libz.dll.a -DZLIB_INCLUDE_DIR=$zlib/include
-DPNG_LIBRARY=$png/lib/libpng16.dll.a -DPNG_PNG_INCLUDE_DIR=$png/include
-DJPEG_LIBRARY=$jpeg/lib/libjpeg.a -DJPEG_INCLUDE_DIR=$jpeg/include"

patch_file=$here/opencv-mingw-msmf.patch
options="$options
patch $(sha256sum <"$patch_file" | cut -c1-12)"

build_opencv() {
  local src=$1 build=$2 prefix=$3
  # The patch goes into a copy of the source (without the contrib modules, which are not
  # built), so the cached source stays as Debian ships it.
  mkdir -p "$build/src"
  tar -C "$src" --exclude=./contrib -cf - . | tar -C "$build/src" -xf -
  patch -d "$build/src" -p1 <"$patch_file"
  # shellcheck disable=SC2086
  orv_cross_cmake "$build/src" "$build/obj" "$prefix" $(grep -v '^patch ' <<<"$options")
  # The licences, as every prefix of scripts/cross/ keeps them: OpenCV's and that of
  # libjpeg-turbo, which is linked into OpenCV's DLLs (zlib's and libpng's are in their own).
  cp "$src/LICENSE" "$prefix/LICENSE.opencv"
  cp "$jpeg/share/doc/libjpeg-turbo/LICENSE.md" "$prefix/LICENSE.libjpeg-turbo"
}

orv_enable_deb_src
orv_build_once opencv "$(orv_source_version opencv)" "$options" build_opencv
