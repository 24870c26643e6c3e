# Cross build for 32-bit Windows with Debian's MinGW-w64 (posix threads) and
# the static Qt, GMP and MPFR that tools/windows-toolchain builds from
# Debian's sources. The folder holding them is CALORIMO_WINDOWS_TOOLCHAIN,
# by default the one tools/windows-toolchain --print names; the test
# programs run under Wine (tools/wine-run). Qt's moc, rcc and uic come from
# the host's Qt. tools/windows-toolchain builds Qt itself with this file too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_AR i686-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB i686-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT CALORIMO_WINDOWS_TOOLCHAIN AND DEFINED ENV{CALORIMO_WINDOWS_TOOLCHAIN})
    set(CALORIMO_WINDOWS_TOOLCHAIN "$ENV{CALORIMO_WINDOWS_TOOLCHAIN}")
endif()
if(NOT CALORIMO_WINDOWS_TOOLCHAIN AND NOT CALORIMO_BUILDING_WINDOWS_TOOLCHAIN)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/windows-toolchain --print
        OUTPUT_VARIABLE CALORIMO_WINDOWS_TOOLCHAIN OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS "${CALORIMO_WINDOWS_TOOLCHAIN}/toolchain.ok")
        message(FATAL_ERROR "The Windows toolchain is not built: run tools/windows-toolchain "
                            "(./test --windows does), or name its folder in CALORIMO_WINDOWS_TOOLCHAIN")
    endif()
endif()
set(CALORIMO_WINDOWS_TOOLCHAIN "${CALORIMO_WINDOWS_TOOLCHAIN}" CACHE PATH
    "The static Qt, GMP and MPFR for 32-bit Windows (tools/windows-toolchain)")
# try_compile projects see the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CALORIMO_WINDOWS_TOOLCHAIN CALORIMO_BUILDING_WINDOWS_TOOLCHAIN)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
if(CALORIMO_WINDOWS_TOOLCHAIN)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${CALORIMO_WINDOWS_TOOLCHAIN}/qt" "${CALORIMO_WINDOWS_TOOLCHAIN}/gmp")
    list(PREPEND CMAKE_PREFIX_PATH "${CALORIMO_WINDOWS_TOOLCHAIN}/qt" "${CALORIMO_WINDOWS_TOOLCHAIN}/gmp")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One calorimo.exe with nothing beside it: the C and C++ runtimes and the
# threads library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose moc, rcc and uic the cross build runs")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
# KDE's extra CMake modules are build scripts, the same for every target.
set(ECM_DIR /usr/share/ECM/cmake CACHE PATH "")
# The host's rcc compresses with zstd, which the Windows Qt is built without.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)
