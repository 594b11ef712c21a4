zelk_add_gtest(image_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PeExportsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoadedModuleExportsTest.cpp
  DEPENDS zelk_arith)
