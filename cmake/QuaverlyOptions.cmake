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
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 warns of overlapping copies inside std::string's own operator+ when it
  # optimises (GCC bug 105329); the warning is about the library, not our code.
  target_compile_options(quaverly_build_options INTERFACE -Wno-restrict)
endif()
