# Cross build for Windows x86-64 with Debian's mingw-w64 (POSIX threads, for
# std::thread); the programs run here under wine, which ctest starts them
# through. Used by the windows preset (scripts/windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers only from the mingw-w64 tree and the prefixes given
# (the cross-built Qt): the host's /usr/include would mix Linux headers in.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The header-only libraries and googletest come from the host's Debian
# packages through the small package files in cmake/cross/.
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_CURRENT_LIST_DIR}/cross)

# Every program links the C and C++ runtimes and winpthread in, so that it
# runs from a folder that holds nothing else; only system DLLs (and Qt's,
# for the window) are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# zlib's static archive, not the import library of its DLL.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
