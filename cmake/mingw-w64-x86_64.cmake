# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the -posix compilers, whose C++
# library has std::thread). The libraries built for Windows are looked up only in the
# compiler's own root and in GLYPHSMITH_MINGW_PREFIX, the folder scripts/windows/build-deps.sh
# fills; the host's Qt tools (moc, rcc, uic) come from QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

if(NOT GLYPHSMITH_MINGW_PREFIX AND DEFINED ENV{GLYPHSMITH_MINGW_PREFIX})
  set(GLYPHSMITH_MINGW_PREFIX "$ENV{GLYPHSMITH_MINGW_PREFIX}")
endif()
set(GLYPHSMITH_MINGW_PREFIX "${GLYPHSMITH_MINGW_PREFIX}" CACHE PATH "Libraries built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLYPHSMITH_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${GLYPHSMITH_MINGW_PREFIX} /usr/${mingw_triple})
if(GLYPHSMITH_MINGW_PREFIX)
  list(APPEND CMAKE_PREFIX_PATH ${GLYPHSMITH_MINGW_PREFIX} ${GLYPHSMITH_MINGW_PREFIX}/qt)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt built for Windows runs its code generators from the host's Qt of the same version.
# The host's rcc compresses with zstd, which the Qt built for Windows does not read.
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake packages")
set(CMAKE_AUTORCC_OPTIONS --no-zstd)
