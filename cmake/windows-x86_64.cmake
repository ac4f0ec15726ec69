# Cross-builds for Windows on x86-64 with MinGW-w64's compilers of the POSIX thread model (std::thread,
# std::jthread and stop_token need it), against the libraries scripts/setup-windows builds into its
# sysroot. Programs link statically: vandrel.exe is one file to copy, with no DLL beside it.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake
#
# VANDREL_WINDOWS_SYSROOT (environment) names another sysroot.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{VANDREL_WINDOWS_SYSROOT})
  set(VANDREL_WINDOWS_SYSROOT $ENV{VANDREL_WINDOWS_SYSROOT})
else()
  get_filename_component(VANDREL_WINDOWS_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps/sysroot ABSOLUTE)
endif()

# Headers, libraries and package files come from the sysroot and the compiler's own root only,
# never from the host; the programs a build runs (perl, python) are the host's.
set(CMAKE_FIND_ROOT_PATH ${VANDREL_WINDOWS_SYSROOT} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${VANDREL_WINDOWS_SYSROOT}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
