# Faulty callees, hostile description files and a long run of actions, in-process on real
# sessions.
zelk_add_test_module(zelk_robust ${CMAKE_CURRENT_LIST_DIR}/module/Robust.c)
zelk_add_test_module(zelk_harmless ${CMAKE_CURRENT_LIST_DIR}/module/Harmless.c)

# A robustness package: packages/robustness.wxs configured with a product code of its own and
# the description file that start-up is to stage: a file of this folder, or one that
# make_descriptions.py writes (GENERATE kind).
find_program(PYTHON3 python3 REQUIRED)
function(zelk_add_robustness_package name product_code)
  cmake_parse_arguments(PKG "" "DESCRIPTION;GENERATE" "" ${ARGN})
  set(ROBUSTNESS_DESCRIPTION ${name}-Dll_.ini)
  set(ROBUSTNESS_PRODUCT_CODE ${product_code})
  set(description ${ZELK_FIXTURE_DIR}/${ROBUSTNESS_DESCRIPTION})
  if(PKG_GENERATE)
    set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_descriptions.py)
    add_custom_command(
      OUTPUT ${description}
      COMMAND ${PYTHON3} ${generator} ${PKG_GENERATE} ${description}
      DEPENDS ${generator}
      COMMENT "Writing the ${PKG_GENERATE} description file of ${name}.msi")
  else()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${PKG_DESCRIPTION} ${description} COPYONLY)
  endif()
  set(wxs ${ZELK_FIXTURE_DIR}/${name}.wxs)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/packages/robustness.wxs ${wxs} @ONLY)
  set(modules zelk_arith zelk_text zelk_wide zelk_faults zelk_stack zelk_robust zelk_harmless)
  set(files ${description})
  foreach(m ${modules})
    list(APPEND files $<TARGET_FILE:${m}>)
  endforeach()
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/${name}.msi
    COMMAND ${WIXL} ${ZELK_WIXL_ARGS} -o ${name}.msi ${name}.wxs
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${wxs} ${files}
    COMMENT "Building package ${name}.msi")
  add_custom_target(package_${name} ALL DEPENDS ${ZELK_FIXTURE_DIR}/${name}.msi)
  add_dependencies(package_${name} ${modules})
  set_property(GLOBAL APPEND PROPERTY ZELK_ROBUSTNESS_PACKAGES package_${name})
endfunction()

zelk_add_robustness_package(robustness "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A001}" DESCRIPTION hostile-startup.ini)
zelk_add_robustness_package(robustness-filekey "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A011}"
                            DESCRIPTION hostile-filekey.ini)
zelk_add_robustness_package(robustness-utf16le "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A021}" GENERATE utf16le)
zelk_add_robustness_package(robustness-utf16be "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A031}" GENERATE utf16be)
zelk_add_robustness_package(robustness-garbage "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A041}" GENERATE garbage)
zelk_add_robustness_package(robustness-large "{7A31C0D2-5E64-4B8F-9C21-3D4E5F60A051}" GENERATE large)

get_property(ZELK_ROBUSTNESS_FIXTURES GLOBAL PROPERTY ZELK_ROBUSTNESS_PACKAGES)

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
    ${CMAKE_CURRENT_LIST_DIR}/ProcessFigures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LongRunTest.cpp
  DEPENDS ${ZELK_ROBUSTNESS_FIXTURES}
  LABELS long)

# Whole actions on generated description files (a bounded run here; scripts/fuzz.sh --actions
# runs many more). The kept cases of action-regressions/ are replayed first.
string(REPLACE "/" "\\\\" zelk_action_regressions "Z:${CMAKE_CURRENT_LIST_DIR}/action-regressions")
zelk_add_gtest(action_fuzz_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActionRunner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessFigures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptionGenerator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutGenerator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActionFuzzTest.cpp
  DEPENDS ${ZELK_ROBUSTNESS_FIXTURES})
target_compile_definitions(action_fuzz_tests PRIVATE "ZELK_ACTION_REGRESSIONS=\"${zelk_action_regressions}\"")

# The built module loaded and freed two thousand times in one process, as the installer
# does once per action.
string(REPLACE "/" "\\\\" zelk_dll_path_wine "Z:${CMAKE_BINARY_DIR}/${ZELK_DLL_NAME}.dll")
zelk_add_gtest(load_free_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ProcessFigures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoadFreeTest.cpp
  DEPENDS Zelk package_robustness)
target_compile_definitions(load_free_tests PRIVATE "ZELK_DLL_PATH=\"${zelk_dll_path_wine}\"")
