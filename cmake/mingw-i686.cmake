# Cross build for 32-bit Windows with Debian's mingw-w64, its win32 thread variant: the posix
# variant's static runtime (winpthreads) takes a thread-local slot, an event and a handle at
# every load of a DLL and never gives them back, and the installer loads the module once per
# action. The win32 variant has no std::thread or std::mutex (gcc 12): use Win32's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
