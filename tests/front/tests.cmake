zelk_add_test_module(zelk_front_module ${CMAKE_CURRENT_LIST_DIR}/module/FrontModule.cpp)

foreach(fixture front-Dll_.ini front-debugger.ini front-badkey-Dll_.ini front-plain-Dll_.ini)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${fixture} ${ZELK_FIXTURE_DIR}/${fixture} COPYONLY)
endforeach()
zelk_add_package(front DEPENDS zelk_front_module
  FILES ${ZELK_FIXTURE_DIR}/front-Dll_.ini ${ZELK_FIXTURE_DIR}/front-debugger.ini)
zelk_add_package(front-badkey FILES ${ZELK_FIXTURE_DIR}/front-badkey-Dll_.ini)
zelk_add_package(front-norow)
zelk_add_package(front-plain FILES ${ZELK_FIXTURE_DIR}/front-plain-Dll_.ini)

zelk_add_gtest(front_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FailureMessageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DispatcherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StartupDescriptionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActionLogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileEntryBatchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileTextEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileFileEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CallKeysTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandoverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderChainHoldTest.cpp
  DEPENDS zelk_front_module zelk_needs_dependency zelk_dependency zelk_arith zelk_wide zelk_stack zelk_cdecl package_front package_front-badkey package_front-norow package_front-plain)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  target_sources(front_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WordsX64Test.cpp)
  add_dependencies(front_tests zelk_words64)
endif()

# Zelk.dll as an installer sees it: image kind, imports, exports and their ordinals, texts.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(zelk_dll_arch x64)
else()
  set(zelk_dll_arch x86)
endif()
add_test(NAME zelk_dll_shape
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-dll-shape.sh $<TARGET_FILE:Zelk> ${zelk_dll_arch})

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
