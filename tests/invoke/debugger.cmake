# The debugger offer: its logic on stand-ins, and the start of a debugger program (no display,
# the shared prefix) ...
set(debugger_start)
set(debugger_start_depends)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # It starts the test debugger, a 32-bit program (below); both builds start it alike.
  set(debugger_start ${CMAKE_CURRENT_LIST_DIR}/DebuggerStartTest.cpp)
  set(debugger_start_depends zelk_test_debugger zelk_busy_program)
endif()
zelk_add_gtest(debugger_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DebuggerCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebuggerOfferTest.cpp
    ${debugger_start}
  DEPENDS package_session ${debugger_start_depends})
set_tests_properties(debugger_tests PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")

# ... and on the real system (32-bit only: the test debugger reads 32-bit thread contexts): the debug-request key and the just-in-time debugger in the
# registry, a debugger window of another program, message boxes as real windows. These
# change the prefix's registry and need a display, so they run in a Wine prefix of their
# own on a virtual display (run-box-tests.sh), never beside the other tests.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
add_executable(zelk_debugger_window WIN32 ${CMAKE_CURRENT_LIST_DIR}/debugger/DebuggerWindowHelper.cpp)
add_executable(zelk_test_debugger ${CMAKE_CURRENT_LIST_DIR}/debugger/TestDebugger.cpp)
add_executable(zelk_busy_program WIN32 ${CMAKE_CURRENT_LIST_DIR}/debugger/BusyProgram.cpp)
set_target_properties(zelk_debugger_window zelk_test_debugger zelk_busy_program PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${ZELK_FIXTURE_DIR})

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_executable(debugger_platform_tests
    ${CMAKE_CURRENT_LIST_DIR}/DebuggerOnPlatformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebuggerBoxesTest.cpp
    ${CMAKE_SOURCE_DIR}/res/Messages.rc)
  target_link_libraries(debugger_platform_tests PRIVATE zelk_test_support zelk_core gmock gtest)
  add_dependencies(debugger_platform_tests zelk_debugger_window zelk_test_debugger zelk_arith package_session)
  add_test(NAME debugger_platform_tests
           COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run-box-tests.sh ${CMAKE_BINARY_DIR}/wine-run.sh
                   ${CMAKE_BINARY_DIR}/wineprefix-debugger --gtest $<TARGET_FILE:debugger_platform_tests>)
  set_tests_properties(debugger_platform_tests PROPERTIES TIMEOUT 600)
endif()
endif()
