# The example package of examples/ installed by msiexec: example.msi in the 32-bit tree (in
# its own prefix and again in the 64-bit one), example64.msi in the x64 tree.

# A package built as an author builds one with wix/zelk.wxi: in a folder of its own below the
# fixtures, its description file in another (ZelkIni), Zelk.dll or Zelk64.dll two folders up
# (ZelkDir). The 32-bit tree leaves ZelkArch out (x86 by default), the x64 tree gives x64.
set(include_dir ${ZELK_FIXTURE_DIR}/include/package)
file(MAKE_DIRECTORY ${include_dir})
foreach(code product upgrade component)
  string(UUID uuid NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "include-${code}-${CMAKE_SIZEOF_VOID_P}"
         TYPE SHA1 UPPER)
  string(TOUPPER ${code} code)
  set(INCLUDE_${code}_CODE "{${uuid}}")
endforeach()
set(INCLUDE_COMPONENT_GUID ${INCLUDE_COMPONENT_CODE})
file(RELATIVE_PATH INCLUDE_GREETER ${include_dir} ${zelk_example_dir}/greeter.dll)
file(RELATIVE_PATH include_zelk_dir ${include_dir} ${CMAKE_BINARY_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/include_package.wxs ${include_dir}/include_package.wxs @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/include_package.ini ${ZELK_FIXTURE_DIR}/include/Dll_.ini COPYONLY)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(include_arch -D ZelkArch=x64)
else()
  set(include_arch)
endif()
add_custom_command(
  OUTPUT ${include_dir}/include_package.msi
  COMMAND ${WIXL} ${ZELK_WIXL_ARGS} -I ${CMAKE_SOURCE_DIR}/wix ${include_arch} -D ZelkDir=${include_zelk_dir}
          -D ZelkIni=../Dll_.ini -o include_package.msi include_package.wxs
  WORKING_DIRECTORY ${include_dir}
  DEPENDS Zelk ${zelk_example_dir}/greeter.dll ${include_dir}/include_package.wxs ${ZELK_FIXTURE_DIR}/include/Dll_.ini
          ${CMAKE_SOURCE_DIR}/wix/zelk.wxi
  COMMENT "Building include_package.msi from wix/zelk.wxi")
add_custom_target(include_package ALL DEPENDS ${include_dir}/include_package.msi)

zelk_add_gtest(example_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExampleTest.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/PackageRun.cpp
  DEPENDS example_package include_package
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
