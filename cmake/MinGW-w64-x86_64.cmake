# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers. The posix thread
# model is the one whose libstdc++ has std::mutex and std::thread.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake -DCMAKE_PREFIX_PATH=<deps> ...
#
# scripts/windows-deps builds the libraries (TagLib, utf8proc, xxHash, libdeflate, GoogleTest, Qt)
# into a prefix under ~/.cache/quaverly/ and prints it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUAVERLY_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${QUAVERLY_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUAVERLY_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUAVERLY_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW sysroot and the dependency prefix only;
# programs (moc, rcc, pkg-config) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUAVERLY_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Prefixes given on the command line are searched as they are, not under the sysroot.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
