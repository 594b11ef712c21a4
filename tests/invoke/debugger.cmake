# The debugger offer: its logic on stand-ins (no display, the shared prefix) ...
zelk_add_gtest(debugger_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DebuggerCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebuggerOfferTest.cpp)
set_tests_properties(debugger_tests PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
