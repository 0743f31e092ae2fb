# Cross-builds natalbox.exe for 32-bit Windows with Debian's mingw-w64, the
# flavour with POSIX threads that C++20's library needs:
#   cmake -S . -B build-win32 -G Ninja \
#     --toolchain cmake/mingw-w64-i686.cmake -DBUILD_TESTING=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The tests' programs run under wine's 32-bit loader, each in the prefix
# the wrapper gives.
set(CMAKE_CROSSCOMPILING_EMULATOR env NATALBOX_WINE=/usr/lib/wine/wine
    ${CMAKE_CURRENT_LIST_DIR}/../tests/win/wine_run.sh)
