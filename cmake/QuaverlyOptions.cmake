# Build options for the project's own targets only: a parent project that pulls
# Quaverly in with add_subdirectory keeps its own flags.
add_library(quaverly_build_options INTERFACE)
target_compile_features(quaverly_build_options INTERFACE cxx_std_20)
target_compile_options(quaverly_build_options INTERFACE -Wall -Wextra -Werror)
if(QUAVERLY_SANITIZE)
  target_compile_options(quaverly_build_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quaverly_build_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUAVERLY_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CXX=clang++")
  endif()
  # Coverage for the fuzzer over the engine too, not only over the targets.
  target_compile_options(quaverly_build_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
