# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686-posix), tests run
# under 32-bit Wine (wine32): the build where the calibration record has the layout its
# documented offsets describe.
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# scripts/windows.sh --arch i686 does all of it. SSE2 for the floating point (-mfpmath=sse), as
# the x64 build has it: x87's 80-bit intermediates would give other last digits in the fits and
# mappings than the 64-bit and Linux builds, and the engine's vector path needs SSE2 (every
# processor that runs Windows 8 or later has it).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORV_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
