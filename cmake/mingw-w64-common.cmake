# What both MinGW-w64 toolchain files (mingw-w64-x86_64.cmake, mingw-w64-i686.cmake) set, for the
# compiler prefix ORV_MINGW_PREFIX they name: Debian's POSIX-thread compilers (std::thread and
# std::mutex work), and only Debian's own MinGW files searched for libraries; the header-only
# packages (Eigen, CLI11) and the build tools come from the host. The tests run under Wine
# (cmake/OrvWindows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ORV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must not hand out the host's Linux libraries (Cairo).
set(ENV{PKG_CONFIG_LIBDIR} /usr/${ORV_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
