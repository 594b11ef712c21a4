# The ground of the module: the action log, the failure message, whole property reads.
zelk_add_gtest(base_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActionLogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FailureMessageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WholePropertyTest.cpp
  DEPENDS zelk_front_module zelk_needs_dependency zelk_dependency package_front)
