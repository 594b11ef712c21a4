zelk_add_gtest(installer_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SourceEntryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CopyFileNameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PathComponentsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PackagePlatformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StagedFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MsiQueryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BinaryTempFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LeftBehindCopiesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleSourceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionDatabaseTest.cpp
  DEPENDS package_installer)
