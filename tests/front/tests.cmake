# The front end: the exports and the dispatcher, whole actions through the seams.
# The module and the package front.msi serve the tests of the lower folders too.
zelk_add_test_module(zelk_front_module ${CMAKE_CURRENT_LIST_DIR}/module/FrontModule.cpp)

foreach(fixture front-Dll_.ini front-debugger.ini)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${fixture} ${ZELK_FIXTURE_DIR}/${fixture} COPYONLY)
endforeach()
zelk_add_package(front DEPENDS zelk_front_module
  FILES ${ZELK_FIXTURE_DIR}/front-Dll_.ini ${ZELK_FIXTURE_DIR}/front-debugger.ini)
zelk_add_package(front-values DEPENDS zelk_front_module)

zelk_add_gtest(front_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DispatcherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CallKeysTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstallerCallsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StructActionTest.cpp
  DEPENDS zelk_front_module zelk_arith zelk_text zelk_wide zelk_data zelk_stack zelk_cdecl package_front
          package_front-values)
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

# The version resource of every image of the tree and the tools' --version.
zelk_add_gtest(version_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionResourceTest.cpp
  DEPENDS Zelk zelk-run zelk-check)
string(REPLACE "/" "\\\\" zelk_tree_dir_wine "Z:${CMAKE_BINARY_DIR}")
target_compile_definitions(version_tests PRIVATE "ZELK_TREE_DIR=\"${zelk_tree_dir_wine}\""
                           "ZELK_DLL_FILE=\"${ZELK_DLL_NAME}.dll\"")
target_link_libraries(version_tests PRIVATE version)
