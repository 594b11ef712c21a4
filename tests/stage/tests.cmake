# Start-up, clean-up and the hand-over to in-script actions.
foreach(fixture front-badkey-Dll_.ini front-plain-Dll_.ini)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${fixture} ${ZELK_FIXTURE_DIR}/${fixture} COPYONLY)
endforeach()
zelk_add_package(front-badkey FILES ${ZELK_FIXTURE_DIR}/front-badkey-Dll_.ini)
zelk_add_package(front-norow)
# With the debugger settings row of the front package: start-up makes a settings copy only then.
zelk_add_package(front-plain FILES ${ZELK_FIXTURE_DIR}/front-plain-Dll_.ini ${ZELK_FIXTURE_DIR}/front-debugger.ini)

zelk_add_gtest(stage_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DebuggerSettingsCopyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StartupDescriptionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandoverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandoverCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StartupAgainTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActionDescriptionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderChainHoldTest.cpp
  DEPENDS zelk_front_module package_front package_front-badkey package_front-norow package_front-plain)

# Start-up under the ANSI code pages 932 and 65001 (the locales: tests/CMakeLists.txt), in a
# Wine prefix of their own. The 32-bit build only: reading code pages is the same code at
# either width.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  zelk_add_gtest(codepage_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupCodePageTest.cpp
    DEPENDS zelk_front_module package_front code_page_locales)
  set_tests_properties(codepage_tests PROPERTIES ENVIRONMENT
    "LOCPATH=${ZELK_LOCALES};LC_ALL=ja_JP.UTF-8;ZELK_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-932")
  zelk_add_gtest(utf8_codepage_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupUtf8CodePageTest.cpp
    DEPENDS zelk_front_module package_front code_page_locales)
  set_tests_properties(utf8_codepage_tests PROPERTIES ENVIRONMENT
    "LOCPATH=${ZELK_LOCALES};LC_ALL=hi_IN.UTF-8;ZELK_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-932")
endif()
