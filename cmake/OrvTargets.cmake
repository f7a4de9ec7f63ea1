# Shared build settings: warnings, sanitizers and the test helper every folder uses.

add_library(orv_warnings INTERFACE)
target_compile_options(orv_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(ORV_WERROR)
  target_compile_options(orv_warnings INTERFACE -Werror)
endif()

if(ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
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
  # Under AddressSanitizer OpenCV does not load its OpenCL runtime (libOpenCL.so.1, opened on
  # the first UMat, inside cv::resize say). That library's thread-local block is dynamic TLS, and
  # GCC 12's leak checker, for a block that starts 16 bytes past a 4 KiB boundary, reads its
  # bounds from a glibc 2.19 header it expects just before it. Its own allocator puts none there,
  # so when the block happens to land at such an address (the allocations before it decide) the
  # checker scans a bogus range and dies ("Tracer caught signal 11 ... LeakSanitizer has
  # encountered a fatal error"). Newer sanitizers ask their allocator instead. No test uses
  # OpenCL, and leak checking stays on; ENVIRONMENT_MODIFICATION leaves each test's ENVIRONMENT.
  if(ORV_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "OPENCV_OPENCL_RUNTIME=set:disabled")
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
