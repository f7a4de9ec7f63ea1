# Settings of the Windows build (cmake/mingw-w64-*.cmake, scripts/windows.sh): what it
# leaves out, where its tests run, and the MinGW runtime beside the programs.

# No native Windows front end for the dialogs yet (the headless one drives them), and the
# benchmarks stay with the Linux build.
set(ORV_QT OFF CACHE BOOL "" FORCE)
set(ORV_BENCH OFF CACHE BOOL "" FORCE)

# M_PI and friends, which glibc gives every C++ program.
add_compile_definitions(_USE_MATH_DEFINES)

# DLLs are named as the host expects them: GalvoFit.dll, OrvCali.dll (no "lib").
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

# Tests run under Wine when cross compiling: a prefix of this build folder's own, made once by
# scripts/windows.sh before the tests (wineboot), and no Wine diagnostics. The loader of the
# build's width: wine64 (Debian's wine64), or wine for 32-bit programs (wine32).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ORV_WINE_LOADER wine64)
else()
  set(ORV_WINE_LOADER wine)
endif()
if(CMAKE_CROSSCOMPILING)
  find_program(ORV_WINE NAMES ${ORV_WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(ORV_WINE NAMES ${ORV_WINE_LOADER})
  if(ORV_WINE)
    set(ORV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    # Through cmake/wine_run.sh, which fails a run whose program crashed (see there).
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${ORV_WINEPREFIX} WINEDEBUG=-all
        sh ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${ORV_WINE})
  endif()
endif()

# GoogleTest built from Debian's sources (googletest) with this compiler.
if(NOT TARGET GTest::gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The MinGW runtime (C++ library, unwinder, threads) as DLLs beside the programs: one copy per
# process, shared by all our DLLs, as a static runtime in each DLL would not be.
set(ORV_MINGW_RUNTIME_DLLS)
# The unwinder's DLL is named by its exception model: SEH on x64, DWARF-2 on i686.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ORV_LIBGCC_DLL libgcc_s_seh-1.dll)
else()
  set(ORV_LIBGCC_DLL libgcc_s_dw2-1.dll)
endif()
foreach(dll libstdc++-6.dll ${ORV_LIBGCC_DLL} libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "the MinGW runtime ${dll} is not where ${CMAKE_CXX_COMPILER} says")
  endif()
  get_filename_component(path "${path}" REALPATH)
  list(APPEND ORV_MINGW_RUNTIME_DLLS ${path})
endforeach()
file(COPY ${ORV_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)

# Libraries cross-built from Debian's sources (scripts/cross/), one prefix each, which
# scripts/windows.sh passes: their DLLs beside the programs, as the MinGW runtime, and their
# licences (LICENSE.*) for the package. pictures/ takes Cairo from them.
set(ORV_CROSS_PREFIXES "" CACHE STRING "Prefixes of the libraries built by scripts/cross/")
set(ORV_CROSS_DLLS)
set(ORV_CROSS_LICENSES)
foreach(prefix ${ORV_CROSS_PREFIXES})
  if(NOT EXISTS "${prefix}/.built")
    message(FATAL_ERROR "${prefix} is no finished build of scripts/cross/")
  endif()
  file(GLOB dlls "${prefix}/bin/*.dll")
  file(GLOB licenses "${prefix}/LICENSE.*")
  list(APPEND ORV_CROSS_DLLS ${dlls})
  list(APPEND ORV_CROSS_LICENSES ${licenses})
endforeach()
if(ORV_CROSS_DLLS)
  file(COPY ${ORV_CROSS_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
endif()

