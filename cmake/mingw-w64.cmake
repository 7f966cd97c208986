# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# so that std::thread and std::mutex exist).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORPASS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORPASS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORPASS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORPASS_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come only from the MinGW sysroot (and the
# prefixes added to CMAKE_FIND_ROOT_PATH by the caller), never from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VORPASS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Run the cross-built test programs through Wine.
find_program(VORPASS_WINE NAMES wine64 wine)
if(VORPASS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORPASS_WINE})
endif()
