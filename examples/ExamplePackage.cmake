# The example package of examples/ for the tree's architecture, as scripts/demo.sh installs it:
# in the 32-bit tree example/example.msi of the fixture folder (Zelk.dll, the 32-bit
# greeter.dll), in the x64 tree example64/example64.msi (Zelk64.dll, the 64-bit greeter.dll,
# wixl -a x64), each with Zelk brought in by wix/zelk.wxi. Both carry the same Dll_.ini. Target example_package; ZELK_EXAMPLE_PACKAGE
# names the file. Included by tests/CMakeLists.txt.
include_guard(GLOBAL)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(zelk_example_name example64)
  set(zelk_example_wixl_args -a x64 -D ZelkArch=x64 -D ZelkDir=. -D ZelkIni=Dll_.ini)
else()
  set(zelk_example_name example)
  set(zelk_example_wixl_args -D ZelkDir=. -D ZelkIni=Dll_.ini)
endif()
set(zelk_example_dir ${ZELK_FIXTURE_DIR}/${zelk_example_name})
set(ZELK_EXAMPLE_PACKAGE ${zelk_example_dir}/${zelk_example_name}.msi)
file(MAKE_DIRECTORY ${zelk_example_dir})

# greeter.dll of examples/ExampleModule.cmake, beside the .wxs that names it.
add_custom_command(
  OUTPUT ${zelk_example_dir}/greeter.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:example_greeter> ${zelk_example_dir}/greeter.dll
  DEPENDS example_greeter
  COMMENT "Copying greeter.dll beside the example package")
add_custom_command(
  OUTPUT ${ZELK_EXAMPLE_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Zelk> ${CMAKE_SOURCE_DIR}/examples/Dll_.ini
          ${CMAKE_SOURCE_DIR}/examples/example.wxs ${CMAKE_SOURCE_DIR}/wix/zelk.wxi ${zelk_example_dir}
  COMMAND ${WIXL} ${zelk_example_wixl_args} -o ${zelk_example_name}.msi example.wxs
  WORKING_DIRECTORY ${zelk_example_dir}
  DEPENDS Zelk ${zelk_example_dir}/greeter.dll ${CMAKE_SOURCE_DIR}/examples/Dll_.ini ${CMAKE_SOURCE_DIR}/examples/example.wxs
          ${CMAKE_SOURCE_DIR}/wix/zelk.wxi
  COMMENT "Building the example package ${zelk_example_name}.msi")
add_custom_target(example_package ALL DEPENDS ${ZELK_EXAMPLE_PACKAGE})
