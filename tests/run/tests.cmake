# zelk-run on the example package and on a package whose calls fail in every way the log
# explains; at either width, on a package whose called functions end the process.

# The process-ending calls, in a package of the tree's width.
zelk_add_test_module(zelk_ending ${CMAKE_CURRENT_LIST_DIR}/module/Ending.c)
foreach(code PRODUCT UPGRADE)
  string(TOLOWER ${code} lower)
  string(UUID uuid NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "${lower}-run_ending-${CMAKE_SIZEOF_VOID_P}"
         TYPE SHA1 UPPER)
  set(RUN_ENDING_${code}_CODE "{${uuid}}")
endforeach()
file(RELATIVE_PATH RUN_ZELK_DLL ${ZELK_FIXTURE_DIR} ${CMAKE_BINARY_DIR}/${ZELK_DLL_NAME}.dll)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/run_ending.wxs ${ZELK_FIXTURE_DIR}/run_ending.wxs @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/run_ending.ini ${ZELK_FIXTURE_DIR}/run_ending.ini COPYONLY)
add_custom_command(
  OUTPUT ${ZELK_FIXTURE_DIR}/run_ending.msi
  COMMAND ${WIXL} ${ZELK_WIXL_ARGS} -o run_ending.msi run_ending.wxs
  WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
  DEPENDS ${ZELK_FIXTURE_DIR}/run_ending.wxs ${ZELK_FIXTURE_DIR}/run_ending.ini Zelk zelk_ending
  COMMENT "Building package run_ending.msi")
add_custom_target(run_ending_package ALL DEPENDS ${ZELK_FIXTURE_DIR}/run_ending.msi)

zelk_add_gtest(run_ending_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ZelkRunEndingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolRun.cpp
  DEPENDS zelk-run run_ending_package)
target_compile_definitions(run_ending_tests PRIVATE "ZELK_RUN_EXE=\"Z:${CMAKE_BINARY_DIR}/zelk-run.exe\"")
set_tests_properties(run_ending_tests PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")

# The rest is the same code at either width: the 32-bit tree runs it.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()

# A module whose functions fail: stdcall names given by its .def file, some decorated.
add_library(zelk_failing SHARED ${CMAKE_CURRENT_LIST_DIR}/module/Failing.c
            ${CMAKE_CURRENT_LIST_DIR}/module/Failing.def)
set_target_properties(zelk_failing PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${ZELK_FIXTURE_DIR})
target_compile_options(zelk_failing PRIVATE -O1 -Wno-infinite-recursion)

# A module built for x86-64, which this 32-bit process cannot load.
find_program(ZELK_X86_64_CC NAMES x86_64-w64-mingw32-gcc-win32 x86_64-w64-mingw32-gcc REQUIRED)
set(run_x86_64_module ${ZELK_FIXTURE_DIR}/zelk_x86_64.dll)
add_custom_command(
  OUTPUT ${run_x86_64_module}
  COMMAND ${ZELK_X86_64_CC} -shared -O1 -o ${run_x86_64_module} ${CMAKE_CURRENT_LIST_DIR}/module/SixtyFourBit.c
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/module/SixtyFourBit.c
  COMMENT "Building the x86-64 module zelk_x86_64.dll")

string(UUID RUN_PRODUCT_CODE NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "product-run_failing"
       TYPE SHA1 UPPER)
string(UUID RUN_UPGRADE_CODE NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "upgrade-run_failing"
       TYPE SHA1 UPPER)
set(RUN_PRODUCT_CODE "{${RUN_PRODUCT_CODE}}")
set(RUN_UPGRADE_CODE "{${RUN_UPGRADE_CODE}}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/run_failing.wxs ${ZELK_FIXTURE_DIR}/run_failing.wxs @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/run_failing.ini ${ZELK_FIXTURE_DIR}/run_failing.ini COPYONLY)
add_custom_command(
  OUTPUT ${ZELK_FIXTURE_DIR}/run_failing.msi
  COMMAND ${WIXL} -o run_failing.msi run_failing.wxs
  WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
  DEPENDS ${ZELK_FIXTURE_DIR}/run_failing.wxs ${ZELK_FIXTURE_DIR}/run_failing.ini Zelk zelk_failing
          zelk_needs_dependency ${run_x86_64_module}
  COMMENT "Building package run_failing.msi")
add_custom_target(run_failing_package ALL DEPENDS ${ZELK_FIXTURE_DIR}/run_failing.msi)

# Two variants of one product, for zelk-run beside an installed copy: the first is installed,
# the second differs in a property only.
string(UUID RUN_INSTALLED_PRODUCT_CODE NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "product-run_installed"
       TYPE SHA1 UPPER)
string(UUID RUN_INSTALLED_UPGRADE_CODE NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "upgrade-run_installed"
       TYPE SHA1 UPPER)
string(UUID RUN_INSTALLED_COMPONENT NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "component-run_installed"
       TYPE SHA1 UPPER)
set(RUN_INSTALLED_PRODUCT_CODE "{${RUN_INSTALLED_PRODUCT_CODE}}")
set(RUN_INSTALLED_UPGRADE_CODE "{${RUN_INSTALLED_UPGRADE_CODE}}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/run_installed.ini ${ZELK_FIXTURE_DIR}/run_installed.ini COPYONLY)
set(run_installed_packages)
foreach(variant_dividend first:42 second:60)
  string(REPLACE ":" ";" variant_dividend ${variant_dividend})
  list(GET variant_dividend 0 variant)
  list(GET variant_dividend 1 RUN_INSTALLED_DIVIDEND)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/run_installed.wxs ${ZELK_FIXTURE_DIR}/run_installed_${variant}.wxs
                 @ONLY)
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/run_installed_${variant}.msi
    COMMAND ${WIXL} -o run_installed_${variant}.msi run_installed_${variant}.wxs
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${ZELK_FIXTURE_DIR}/run_installed_${variant}.wxs ${ZELK_FIXTURE_DIR}/run_installed.ini Zelk zelk_failing
    COMMENT "Building package run_installed_${variant}.msi")
  list(APPEND run_installed_packages ${ZELK_FIXTURE_DIR}/run_installed_${variant}.msi)
endforeach()
add_custom_target(run_installed_packages ALL DEPENDS ${run_installed_packages})

# A package for x64 and one for Arm64 (the same, its summary's platform changed): the 32-bit
# zelk-run runs neither.
find_program(MSIBUILD msibuild REQUIRED)
foreach(part PRODUCT UPGRADE)
  string(UUID RUN_WIDTH_${part}_CODE NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "${part}-run_width"
         TYPE SHA1 UPPER)
  set(RUN_WIDTH_${part}_CODE "{${RUN_WIDTH_${part}_CODE}}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/run_width.wxs ${ZELK_FIXTURE_DIR}/run_width.wxs @ONLY)
add_custom_command(
  OUTPUT ${ZELK_FIXTURE_DIR}/run_width_x64.msi ${ZELK_FIXTURE_DIR}/run_width_arm64.msi
  COMMAND ${WIXL} -a x64 -o run_width_x64.msi run_width.wxs
  COMMAND ${CMAKE_COMMAND} -E copy run_width_x64.msi run_width_arm64.msi
  COMMAND ${MSIBUILD} run_width_arm64.msi -s "Zelk run_width" "Zelk tests" "Arm64;1033" "${RUN_WIDTH_PRODUCT_CODE}"
  WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
  DEPENDS ${ZELK_FIXTURE_DIR}/run_width.wxs ${ZELK_FIXTURE_DIR}/run_installed.ini Zelk zelk_failing
  COMMENT "Building packages run_width_x64.msi and run_width_arm64.msi"
  VERBATIM)
add_custom_target(run_width_packages ALL DEPENDS ${ZELK_FIXTURE_DIR}/run_width_x64.msi)

zelk_add_gtest(run_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LedgerPipeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunOptionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptSessionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkRunTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolRun.cpp
    ${CMAKE_SOURCE_DIR}/tests/e2e/PackageRun.cpp
  DEPENDS zelk-run example_package run_failing_package run_installed_packages run_width_packages package_front
          e2e_package_call_keys_codepage e2e_package_log_story e2e_package_structs)
target_link_libraries(run_tests PRIVATE zelk_run_core msi)
target_include_directories(run_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
target_compile_definitions(run_tests PRIVATE "ZELK_RUN_EXE=\"Z:${CMAKE_BINARY_DIR}/zelk-run.exe\"")
# A message box of a failing action would wait for ever.
set_tests_properties(run_tests PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
# It opens the example package, which the example tests install and remove (see there).
set_tests_properties(run_tests PROPERTIES RESOURCE_LOCK example_package_file)
