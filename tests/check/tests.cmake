# zelk-check, the Windows build (msi.dll): the seeded packages, each also installed with
# Wine's msiexec to see that the checker's verdict agrees with the installation; the
# command line; the example package.
find_program(PYTHON3 python3 REQUIRED)

# The x64 tree installs the cases of x64 packages alone, with Zelk64.dll and a 64-bit module
# that exports every function by its name (x64 has no decorations).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  zelk_add_test_module(check_module ${CMAKE_CURRENT_LIST_DIR}/module/CheckModule.c)
  set(check_width 64)
  set(check_example_args)
else()
  # Without --kill-at: the .def file names every export as it is meant (Decorated@12 too).
  add_library(check_module SHARED ${CMAKE_CURRENT_LIST_DIR}/module/CheckModule.c
                                  ${CMAKE_CURRENT_LIST_DIR}/module/CheckModule.def)
  set_target_properties(check_module PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${ZELK_FIXTURE_DIR})
  zelk_add_test_module(check_greeter ${CMAKE_SOURCE_DIR}/examples/module/Greeter.cpp)
  set(check_width 32)
  set(check_example_args --greeter $<TARGET_FILE:check_greeter> --example ${CMAKE_SOURCE_DIR}/examples)
endif()
# Built by the compiler alone, without the tree's link options: a module that imports the
# compiler's C++ runtime DLLs, as an author's module built without -static does.
add_custom_command(
  OUTPUT ${ZELK_FIXTURE_DIR}/check_crt_module.dll
  COMMAND ${CMAKE_CXX_COMPILER} -O2 -shared -Wl,--kill-at -o ${ZELK_FIXTURE_DIR}/check_crt_module.dll
          ${CMAKE_CURRENT_LIST_DIR}/module/CrtModule.cpp
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/module/CrtModule.cpp
  COMMENT "Building the checker's module that imports a C++ runtime")
add_custom_target(check_crt_module ALL DEPENDS ${ZELK_FIXTURE_DIR}/check_crt_module.dll)

add_test(NAME check_cases
         COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_cases.py
                 --checker "${CMAKE_BINARY_DIR}/wine-run.sh $<TARGET_FILE:zelk-check>"
                 --zelk $<TARGET_FILE:Zelk> --module $<TARGET_FILE:check_module> --width ${check_width}
                 ${check_example_args}
                 --crt-module ${ZELK_FIXTURE_DIR}/check_crt_module.dll
                 --install ${CMAKE_BINARY_DIR}/wine-run.sh --prefix ${ZELK_WINEPREFIX}
                 --work ${CMAKE_BINARY_DIR}/check-cases)
# A failing action may show a message box: without a display it answers at once.
set_tests_properties(check_cases PROPERTIES TIMEOUT 900 LABELS "check;e2e"
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")

# The checker's reading of installer conditions, against the installer's own evaluation.
zelk_add_gtest(check_condition_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConditionSyntaxTest.cpp
  DEPENDS package_call)
target_link_libraries(check_condition_tests PRIVATE zelk_check msi)
