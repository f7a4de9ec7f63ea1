# Shared build settings: warnings, sanitizers and the test helper every folder uses.

add_library(orv_warnings INTERFACE)
target_compile_options(orv_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(ORV_WERROR)
  target_compile_options(orv_warnings INTERFACE -Werror)
endif()

if(ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Every program of ours carries the sanitizers' defaults (why: cmake/sanitizer_defaults.cpp),
  # so that the tests, the programs they start and runs by hand all get them. Only in this tree:
  # the installed CMake package does not pass them on to an integrator's programs.
  add_library(orv_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
  link_libraries(
    "$<BUILD_INTERFACE:$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:orv_sanitizer_defaults>>")
  add_library(orv_sanitizer_tls_fixture MODULE ${CMAKE_CURRENT_LIST_DIR}/sanitizer_tls_fixture.cpp)
  add_executable(sanitizer_tls_test ${CMAKE_CURRENT_LIST_DIR}/sanitizer_tls_test.cpp)
  target_compile_definitions(sanitizer_tls_test PRIVATE
                             ORV_TLS_FIXTURE="$<TARGET_FILE:orv_sanitizer_tls_fixture>")
  target_link_libraries(sanitizer_tls_test PRIVATE orv_warnings)
  target_link_libraries(orv_sanitizer_tls_fixture PRIVATE orv_warnings)
  add_dependencies(sanitizer_tls_test orv_sanitizer_tls_fixture)
  add_test(NAME sanitizer_tls_test COMMAND sanitizer_tls_test)
endif()
if(ORV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# orv_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2): one GoogleTest binary, one CTest entry.
function(orv_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} orv_warnings GTest::gtest GTest::gtest_main Threads::Threads)
  # The cross build compiles each test program as one unit (GoogleTest's templates once, not
  # once per file): CI's Windows run builds from scratch.
  if(CMAKE_CROSSCOMPILING)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# orv_layout_check(NAME SOURCE): a program of static_asserts on a layout shared with the host,
# built with every build (so a change of layout fails it), and compiled for 32-bit by CTest:
# NAME_32 with the compiler's -m32 and, in the x64 Windows build, NAME_win32 with Debian's i686
# MinGW-w64 compiler too (scripts/windows.sh installs it). The 32-bit Windows build
# (scripts/windows.sh --arch i686) compiles NAME_check itself for i686 and runs the record
# through the engine at its documented offsets under 32-bit Wine (calibration/record_abi_test).
function(orv_layout_check name source)
  add_executable(${name}_check ${source})
  target_include_directories(${name}_check PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name}_check PRIVATE -Wno-invalid-offsetof)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  add_test(NAME ${name}_32 COMMAND ${CMAKE_CXX_COMPILER} -m32 -std=c++20 -Wno-invalid-offsetof
           -fsyntax-only -I${PROJECT_SOURCE_DIR} ${src})
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_program(ORV_MINGW_I686_CXX NAMES i686-w64-mingw32-g++-posix i686-w64-mingw32-g++)
    if(ORV_MINGW_I686_CXX)
      add_test(NAME ${name}_win32
               COMMAND ${ORV_MINGW_I686_CXX} -std=c++20 -Wno-invalid-offsetof -D_USE_MATH_DEFINES
                       -fsyntax-only -I${PROJECT_SOURCE_DIR} ${src})
    endif()
  endif()
endfunction()

# orv_package_program(TARGET): the program is installed and packaged (bin/) on this system; the
# packaging (cmake/OrvInstall.cmake, cmake/OrvInstallWindows.cmake) takes every program named so.
function(orv_package_program target)
  set_property(GLOBAL APPEND PROPERTY ORV_PACKAGED_PROGRAMS ${target})
endfunction()
