zelk_add_gtest(call_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CallWordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntryGrammarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuidTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StructLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StructLayoutOracleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WordWidthTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PropertyAccessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArgumentTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuardedBlockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowHandleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FunctionCallTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WriteBackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WideStringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuidArgumentTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StructArgumentTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BufferUnitsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CallKeysTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FailCheckTest.cpp
  DEPENDS package_call)
# Windows cannot be created without a display: those tests run apart, below.
set_tests_properties(call_tests PROPERTIES ENVIRONMENT "GTEST_FILTER=-WindowHandleOnDisplay.*")

# Real windows for the dialog-window search: a virtual X display, and a Wine prefix of its
# own so that the display never reaches the wineserver that the other tests share.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME call_window_tests
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24"
                   ${CMAKE_BINARY_DIR}/wine-run.sh --gtest $<TARGET_FILE:call_tests>
                   --gtest_filter=WindowHandleOnDisplay.*)
  set_tests_properties(call_window_tests PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "ZELK_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-call-display")
endif()
