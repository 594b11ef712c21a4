# The example package of examples/ installed by msiexec: example.msi in the 32-bit tree (in
# its own prefix and again in the 64-bit one), example64.msi in the x64 tree.

zelk_add_gtest(example_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExampleTest.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/PackageRun.cpp
  DEPENDS example_package
  LABELS e2e)
target_include_directories(example_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
target_link_libraries(example_tests PRIVATE msi)
# A message box of a failing action would wait for ever.
set_tests_properties(example_tests PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
# msiexec installing or removing example.msi and zelk-run opening the same file at the same
# time make each other's open fail (1627): the programs that use it take turns.
set_tests_properties(example_tests PROPERTIES RESOURCE_LOCK example_package_file)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  include(${CMAKE_SOURCE_DIR}/tests/support/Win64Run.cmake)
  zelk_add_win64_run(example_tests LABELS e2e)
  set_tests_properties(example_tests_win64 PROPERTIES RESOURCE_LOCK example_package_file)
endif()
