zelk_add_gtest(front_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FailureMessageTest.cpp)
