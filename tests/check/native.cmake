# zelk-check, the native build (libmsi): the seeded packages and the command line. The
# modules the packages carry are built with mingw; a stub stands in for Zelk.dll (the checker
# reads its export names only).
find_program(WIXL wixl REQUIRED)
find_program(PYTHON3 python3 REQUIRED)
find_program(MINGW_GCC i686-w64-mingw32-gcc-win32 REQUIRED)
find_program(MINGW_GXX i686-w64-mingw32-g++-win32 REQUIRED)
find_program(MINGW64_GCC x86_64-w64-mingw32-gcc-win32 REQUIRED)

set(check_fixtures ${CMAKE_CURRENT_BINARY_DIR}/check-fixtures)
set(check_source ${CMAKE_CURRENT_LIST_DIR})
file(MAKE_DIRECTORY ${check_fixtures})
add_custom_command(
  OUTPUT ${check_fixtures}/check_module.dll
  COMMAND ${MINGW_GCC} -O2 -shared -o ${check_fixtures}/check_module.dll
          ${check_source}/module/CheckModule.c ${check_source}/module/CheckModule.def
  DEPENDS ${check_source}/module/CheckModule.c ${check_source}/module/CheckModule.def
  COMMENT "Building the checker's test module")
# The cases of x64 packages: the module built for x64, exporting every function by its name.
add_custom_command(
  OUTPUT ${check_fixtures}/check_module_x64.dll
  COMMAND ${MINGW64_GCC} -O2 -shared -o ${check_fixtures}/check_module_x64.dll ${check_source}/module/CheckModule.c
  DEPENDS ${check_source}/module/CheckModule.c
  COMMENT "Building the checker's test module for x64")
add_custom_command(
  OUTPUT ${check_fixtures}/zelk_stub_x64.dll
  COMMAND ${MINGW64_GCC} -O2 -shared -o ${check_fixtures}/zelk_stub_x64.dll ${check_source}/module/ZelkStub.c
  DEPENDS ${check_source}/module/ZelkStub.c
  COMMENT "Building the stand-in for Zelk64.dll")
add_custom_command(
  OUTPUT ${check_fixtures}/zelk_stub.dll
  COMMAND ${MINGW_GCC} -O2 -shared -Wl,--kill-at -o ${check_fixtures}/zelk_stub.dll ${check_source}/module/ZelkStub.c
  DEPENDS ${check_source}/module/ZelkStub.c
  COMMENT "Building the stand-in for Zelk.dll")
# Built as an author may build it, without -static: it imports the compiler's runtime DLLs.
add_custom_command(
  OUTPUT ${check_fixtures}/crt_module.dll
  COMMAND ${MINGW_GXX} -O2 -shared -Wl,--kill-at -o ${check_fixtures}/crt_module.dll ${check_source}/module/CrtModule.cpp
  DEPENDS ${check_source}/module/CrtModule.cpp
  COMMENT "Building the checker's module that imports a C++ runtime")
add_custom_command(
  OUTPUT ${check_fixtures}/greeter.dll
  COMMAND ${MINGW_GXX} -O2 -shared -static -static-libgcc -static-libstdc++ -Wl,--kill-at
          -o ${check_fixtures}/greeter.dll ${CMAKE_SOURCE_DIR}/examples/module/Greeter.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/examples/module/Greeter.cpp
  COMMENT "Building the example's module")
# Functions of many arities, decorated by the compiler, at two optimisation levels: the
# return-instruction scan is compared with the decorations.
set(arities)
foreach(level O0 O2)
  add_custom_command(
    OUTPUT ${check_fixtures}/arities_${level}.dll
    COMMAND ${MINGW_GCC} -${level} -shared -o ${check_fixtures}/arities_${level}.dll ${check_source}/module/Arities.c
    DEPENDS ${check_source}/module/Arities.c
    COMMENT "Building the arities module at -${level}")
  list(APPEND arities ${check_fixtures}/arities_${level}.dll)
endforeach()
add_custom_target(check_fixtures ALL
  DEPENDS ${check_fixtures}/check_module.dll ${check_fixtures}/check_module_x64.dll ${check_fixtures}/zelk_stub.dll
          ${check_fixtures}/zelk_stub_x64.dll
          ${check_fixtures}/greeter.dll
          ${check_fixtures}/crt_module.dll
          ${arities})

zelk_add_native_gtest(native_scan_tests image/X86ReturnScanModuleTest.cpp)
target_compile_definitions(native_scan_tests PRIVATE
  "ZELK_ARITIES_O0=\"${check_fixtures}/arities_O0.dll\"" "ZELK_ARITIES_O2=\"${check_fixtures}/arities_O2.dll\"")
add_dependencies(native_scan_tests check_fixtures)

# The rule table against the table of codes in docs/REFERENCE.md.
zelk_add_native_gtest(native_check_tests check/RuleTableTest.cpp)
target_link_libraries(native_check_tests PRIVATE zelk_check)
target_compile_definitions(native_check_tests PRIVATE "ZELK_RULES_DOC=\"${CMAKE_SOURCE_DIR}/docs/REFERENCE.md\"")

add_test(NAME native_check_cases
         COMMAND ${PYTHON3} ${check_source}/check_cases.py
                 --checker $<TARGET_FILE:zelk-check>
                 --zelk ${check_fixtures}/zelk_stub.dll --module ${check_fixtures}/check_module.dll
                 --module64 ${check_fixtures}/check_module_x64.dll --zelk64 ${check_fixtures}/zelk_stub_x64.dll
                 --greeter ${check_fixtures}/greeter.dll --example ${CMAKE_SOURCE_DIR}/examples
                 --crt-module ${check_fixtures}/crt_module.dll
                 --work ${CMAKE_CURRENT_BINARY_DIR}/check-cases --scale)
set_tests_properties(native_check_cases PROPERTIES TIMEOUT 300 LABELS native)
