# Cross-builds for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix:
# the posix thread model, so std::thread works). Programs are linked statically,
# tests included: a Windows program that misses a DLL does not start (exit 53).
# Test programs run under Wine through scripts/wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)
set(CMAKE_AR ${mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine)

# The libraries built for Windows (libeditorconfig, pcre2, GoogleTest) live in
# one prefix, by default the one scripts/build-windows fills.
if(NOT QUOLMAR_WINDOWS_DEPS)
  if(DEFINED ENV{QUOLMAR_WINDOWS_DEPS})
    set(QUOLMAR_WINDOWS_DEPS $ENV{QUOLMAR_WINDOWS_DEPS})
  else()
    get_filename_component(QUOLMAR_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-windows-deps/prefix ABSOLUTE)
  endif()
endif()
set(QUOLMAR_WINDOWS_DEPS ${QUOLMAR_WINDOWS_DEPS} CACHE PATH "Prefix of the libraries built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUOLMAR_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${QUOLMAR_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the Windows libraries only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${QUOLMAR_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
