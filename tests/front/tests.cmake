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
  DEPENDS zelk_front_module zelk_arith zelk_wide zelk_stack zelk_cdecl package_front package_front-badkey package_front-norow package_front-plain)

# Zelk.dll as an installer sees it: image kind, imports, exports and their ordinals, texts.
add_test(NAME zelk_dll_shape COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-dll-shape.sh $<TARGET_FILE:Zelk>)
