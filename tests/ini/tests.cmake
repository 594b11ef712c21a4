zelk_add_gtest(ini_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ByteSearchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniFileTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniLazyTableTest.cpp)
