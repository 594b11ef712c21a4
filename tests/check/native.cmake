# zelk-check, the native build (libmsi): the seeded packages and the command line. The
# modules the packages carry are built with mingw; a stub stands in for Zelk.dll (the checker
# reads its export names only).
find_program(WIXL wixl REQUIRED)
find_program(PYTHON3 python3 REQUIRED)
find_program(MINGW_GCC i686-w64-mingw32-gcc-posix REQUIRED)
find_program(MINGW_GXX i686-w64-mingw32-g++-posix REQUIRED)

set(check_fixtures ${CMAKE_CURRENT_BINARY_DIR}/check-fixtures)
set(check_source ${CMAKE_CURRENT_LIST_DIR})
file(MAKE_DIRECTORY ${check_fixtures})
add_custom_command(
  OUTPUT ${check_fixtures}/check_module.dll
  COMMAND ${MINGW_GCC} -O2 -shared -o ${check_fixtures}/check_module.dll
          ${check_source}/module/CheckModule.c ${check_source}/module/CheckModule.def
  DEPENDS ${check_source}/module/CheckModule.c ${check_source}/module/CheckModule.def
  COMMENT "Building the checker's test module")
add_custom_command(
  OUTPUT ${check_fixtures}/zelk_stub.dll
  COMMAND ${MINGW_GCC} -O2 -shared -Wl,--kill-at -o ${check_fixtures}/zelk_stub.dll ${check_source}/module/ZelkStub.c
  DEPENDS ${check_source}/module/ZelkStub.c
  COMMENT "Building the stand-in for Zelk.dll")
add_custom_command(
  OUTPUT ${check_fixtures}/greeter.dll
  COMMAND ${MINGW_GXX} -O2 -shared -static -static-libgcc -static-libstdc++ -Wl,--kill-at
          -o ${check_fixtures}/greeter.dll ${CMAKE_SOURCE_DIR}/examples/module/Greeter.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/examples/module/Greeter.cpp
  COMMENT "Building the example's module")
add_custom_target(check_fixtures ALL
  DEPENDS ${check_fixtures}/check_module.dll ${check_fixtures}/zelk_stub.dll ${check_fixtures}/greeter.dll)

add_test(NAME native_check_cases
         COMMAND ${PYTHON3} ${check_source}/check_cases.py
                 --checker $<TARGET_FILE:zelk-check>
                 --zelk ${check_fixtures}/zelk_stub.dll --module ${check_fixtures}/check_module.dll
                 --greeter ${check_fixtures}/greeter.dll --example ${CMAKE_SOURCE_DIR}/examples
                 --work ${CMAKE_CURRENT_BINARY_DIR}/check-cases)
set_tests_properties(native_check_cases PROPERTIES TIMEOUT 300 LABELS native)
