# Faulty callees, hostile description files and a long run of actions, in-process on real
# sessions.
zelk_add_test_module(zelk_robust ${CMAKE_CURRENT_LIST_DIR}/module/Robust.c)

# A robustness package: packages/robustness.wxs configured with a product code of its own and
# the description file that start-up is to stage.
function(zelk_add_robustness_package name description product_code)
  set(ROBUSTNESS_DESCRIPTION ${name}-Dll_.ini)
  set(ROBUSTNESS_PRODUCT_CODE ${product_code})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${description}
                 ${ZELK_FIXTURE_DIR}/${ROBUSTNESS_DESCRIPTION} COPYONLY)
  set(wxs ${ZELK_FIXTURE_DIR}/${name}.wxs)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/packages/robustness.wxs ${wxs} @ONLY)
  set(modules zelk_arith zelk_text zelk_faults zelk_stack zelk_robust)
  set(files ${ZELK_FIXTURE_DIR}/${ROBUSTNESS_DESCRIPTION})
  foreach(m ${modules})
    list(APPEND files $<TARGET_FILE:${m}>)
  endforeach()
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/${name}.msi
    COMMAND ${WIXL} -o ${name}.msi ${name}.wxs
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${wxs} ${files}
    COMMENT "Building package ${name}.msi")
  add_custom_target(package_${name} ALL DEPENDS ${ZELK_FIXTURE_DIR}/${name}.msi)
  add_dependencies(package_${name} ${modules})
endfunction()

zelk_add_robustness_package(robustness hostile-startup.ini "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A001}")
zelk_add_robustness_package(robustness-filekey hostile-filekey.ini "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A011}")

set(ZELK_ROBUSTNESS_FIXTURES package_robustness package_robustness-filekey)

zelk_add_gtest(robustness_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActionRunner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FaultTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostileFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostileStartupTest.cpp
  DEPENDS ${ZELK_ROBUSTNESS_FIXTURES})

# Ten thousand actions in one process: its own entry, so that it can be run or left out by
# its label.
zelk_add_gtest(long_run_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActionRunner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LongRunTest.cpp
  DEPENDS ${ZELK_ROBUSTNESS_FIXTURES}
  LABELS long)
target_link_libraries(long_run_tests PRIVATE psapi)
