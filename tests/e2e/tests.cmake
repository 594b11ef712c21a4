# End-to-end tests: packages that schedule Zelk.dll's exports, installed by Wine's msiexec.

# A custom action of the tests that records properties, the staged file and the temporary
# folder for the test to read; and a standard DLL whose functions the packages call.
zelk_add_test_module(zelk_probe ${CMAKE_CURRENT_LIST_DIR}/probe/ZelkProbe.cpp)
target_link_libraries(zelk_probe PRIVATE msi)
zelk_add_test_module(zelk_e2e ${CMAKE_CURRENT_LIST_DIR}/module/E2eModule.cpp ${CMAKE_CURRENT_LIST_DIR}/module/StructExports.cpp)
target_link_libraries(zelk_e2e PRIVATE msi)
target_include_directories(zelk_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# What a second process puts in place of the module a package meant.
zelk_add_test_module(zelk_intruder ${CMAKE_CURRENT_LIST_DIR}/intruder/Intruder.cpp)

set(ZELK_E2E_PACKAGES)
# The fixture folder as Wine's programs see it, for "Local" module paths in description files.
string(REPLACE "/" "\\" E2E_FIXTURE_DIR_WINE "Z:${ZELK_FIXTURE_DIR}")
# A property value one character longer than a string argument can take.
string(REPEAT "x" 1024 E2E_LONG_VALUE)

# An end-to-end package: tests/e2e/packages/<name>.wxs with its description file <name>.ini,
# both configured into the fixture folder as e2e_<name>.wxs / e2e_<name>.ini. Every package
# gets a product code and component id of its own, derived from its name, so that packages
# installed side by side in one prefix never meet.
function(zelk_add_e2e_package name)
  set(E2E_NAME ${name})
  string(UUID E2E_PRODUCT_CODE NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "product-${name}"
         TYPE SHA1 UPPER)
  string(UUID E2E_COMPONENT_GUID NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "component-${name}"
         TYPE SHA1 UPPER)
  string(UUID E2E_UPGRADE_CODE NAMESPACE 5b0e6f4c-2a1d-4f4e-9c3b-7d2a9e1f0c11 NAME "upgrade-${name}"
         TYPE SHA1 UPPER)
  set(E2E_PRODUCT_CODE "{${E2E_PRODUCT_CODE}}")
  set(E2E_UPGRADE_CODE "{${E2E_UPGRADE_CODE}}")
  set(E2E_COMPONENT_GUID "{${E2E_COMPONENT_GUID}}")
  set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/packages)
  set(wxs ${ZELK_FIXTURE_DIR}/e2e_${name}.wxs)
  set(ini ${ZELK_FIXTURE_DIR}/e2e_${name}.ini)
  configure_file(${source}/${name}.wxs ${wxs} @ONLY)
  if(EXISTS ${source}/${name}.ini)
    configure_file(${source}/${name}.ini ${ini} @ONLY)
  else()
    file(WRITE ${ini} "")
  endif()
  set(common ${ZELK_FIXTURE_DIR}/e2e-common.wxi)
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/e2e_${name}.msi
    COMMAND ${WIXL} ${ZELK_WIXL_ARGS} -o e2e_${name}.msi e2e_${name}.wxs
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${wxs} ${ini} ${common} ${ZELK_FIXTURE_DIR}/e2e-debugger.ini Zelk zelk_probe zelk_e2e
    COMMENT "Building package e2e_${name}.msi")
  add_custom_target(e2e_package_${name} ALL DEPENDS ${ZELK_FIXTURE_DIR}/e2e_${name}.msi)
  set(ZELK_E2E_PACKAGES ${ZELK_E2E_PACKAGES} e2e_package_${name} PARENT_SCOPE)
endfunction()

# The part every package shares: Binary rows, the Zelk start-up and clean-up actions, the
# probes. Zelk.dll is built beside the fixture folder.
file(RELATIVE_PATH ZELK_DLL_FROM_FIXTURES ${ZELK_FIXTURE_DIR} ${CMAKE_BINARY_DIR}/${ZELK_DLL_NAME}.dll)
configure_file(${CMAKE_CURRENT_LIST_DIR}/packages/e2e-common.wxi ${ZELK_FIXTURE_DIR}/e2e-common.wxi @ONLY)
# The debugger settings row of the packages that have one: a settings file naming no window.
file(WRITE ${ZELK_FIXTURE_DIR}/e2e-debugger.ini "[Debugger Global]\r\n")

foreach(package
    arguments
    returns
    sources
    deferred
    zero_result
    startup_bad_key
    startup_no_ini
    description_failures
    callee_failures
    callee_threads
    callee_stack
    box_unknown_source
    box_silent
    box_silent_carry
    box_fail_message
    hostile
    log_story
    tamper
    tamper_authored
    tamper_late_set
    tamper_immediate
    installed_timing
    after_cleanup
    handover_values
    handover_again)
  zelk_add_e2e_package(${package})
endforeach()

# installed_timing names a file whose component has no Component row, which wixl does not
# write: the build adds the File row GhostFile once the package is built.
find_program(MSIBUILD msibuild REQUIRED)
add_custom_command(
  OUTPUT ${ZELK_FIXTURE_DIR}/e2e_installed_timing.ghost
  COMMAND ${MSIBUILD} e2e_installed_timing.msi
          -q "INSERT INTO `File` (`File`, `Component_`, `FileName`, `FileSize`, `Sequence`, `Attributes`) VALUES ('GhostFile', 'NoSuchComponent', 'ghost.dll', 0, 99, 0)"
  COMMAND ${CMAKE_COMMAND} -E touch e2e_installed_timing.ghost
  WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
  DEPENDS ${ZELK_FIXTURE_DIR}/e2e_installed_timing.msi
  COMMENT "Giving e2e_installed_timing.msi a File row whose component has no Component row"
  VERBATIM)
add_custom_target(e2e_package_installed_timing_ghost ALL DEPENDS ${ZELK_FIXTURE_DIR}/e2e_installed_timing.ghost)
add_dependencies(e2e_package_installed_timing_ghost e2e_package_installed_timing)
list(APPEND ZELK_E2E_PACKAGES e2e_package_installed_timing_ghost)

# Types that wixl does not write (rollback and commit actions, scheduling options), given to
# the CustomAction rows of e2e_<name>.msi with msibuild once the package is built: the target
# e2e_package_<name>_types, which joins ZELK_E2E_PACKAGES. ARGN: Action=Type pairs.
function(zelk_set_e2e_action_types name)
  set(queries)
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 action)
    list(GET parts 1 type)
    list(APPEND queries -q "UPDATE `CustomAction` SET `Type`=${type} WHERE `Action`='${action}'")
  endforeach()
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/e2e_${name}.types
    COMMAND ${MSIBUILD} e2e_${name}.msi ${queries}
    COMMAND ${CMAKE_COMMAND} -E touch e2e_${name}.types
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${ZELK_FIXTURE_DIR}/e2e_${name}.msi
    COMMENT "Setting the action types ${ARGN} of e2e_${name}.msi"
    VERBATIM)
  add_custom_target(e2e_package_${name}_types ALL DEPENDS ${ZELK_FIXTURE_DIR}/e2e_${name}.types)
  add_dependencies(e2e_package_${name}_types e2e_package_${name})
  set(ZELK_E2E_PACKAGES ${ZELK_E2E_PACKAGES} e2e_package_${name}_types PARENT_SCOPE)
endfunction()

# A set-property action of type 307 (51 with the first-sequence option); wixl writes 2099 for
# the other one.
zelk_set_e2e_action_types(tamper_authored SetFirstSequenceData=307)

# A test program that installs packages with msiexec. None of these may see a display: a
# message box would wait for ever.
function(zelk_add_e2e_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPENDS" ${ARGN})
  zelk_add_gtest(${name}
    SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PackageRun.cpp ${T_SOURCES}
    DEPENDS ${T_DEPENDS}
    LABELS e2e)
  target_link_libraries(${name} PRIVATE msi)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
endfunction()

zelk_add_e2e_gtest(e2e_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArgumentsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SourcesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OutcomeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TamperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandoverTest.cpp
  DEPENDS ${ZELK_E2E_PACKAGES} zelk_intruder)

# Fifty installations of one package, one after another: an entry of its own, so that it
# runs beside the other installations.
zelk_add_e2e_package(leftover)
zelk_add_e2e_gtest(e2e_leftover_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LeftoverTest.cpp
  DEPENDS e2e_package_leftover)

# Eleven hundred actions in one installation, more than there are exports, so that some
# exports run twice: every action loads and frees Zelk.dll in the installer's action process,
# and whatever the module's runtime kept per load would run out part way. The 32-bit build
# only: its runtime is the one that ran out.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(E2E_MANY_COUNT 1100)
  set(exports 1001)
  set(E2E_MANY_SECTIONS "")
  math(EXPR last "${exports} - 1")
  foreach(n RANGE ${last})
    string(APPEND E2E_MANY_SECTIONS "[DLL${n}]\nSilent=Yes\nSource=Local\nModule=kernel32.dll\nFunc=GetTickCount\n")
  endforeach()
  set(E2E_MANY_ACTION_ROWS "")
  set(E2E_MANY_SEQUENCE_ROWS "")
  math(EXPR last "${E2E_MANY_COUNT} - 1")
  foreach(n RANGE ${last})
    math(EXPR export "${n} % ${exports}")
    math(EXPR sequence "6602 + ${n}")
    string(APPEND E2E_MANY_ACTION_ROWS
      "    <CustomAction Id=\"Act${n}\" BinaryKey=\"ZelkBinary\" DllEntry=\"DLL${export}\" Execute=\"immediate\"/>\n")
    string(APPEND E2E_MANY_SEQUENCE_ROWS
      "      <Custom Action=\"Act${n}\" Sequence=\"${sequence}\">NOT Installed</Custom>\n")
  endforeach()
  math(EXPR E2E_MANY_CLEANUP_SEQUENCE "6602 + ${E2E_MANY_COUNT}")
  zelk_add_e2e_package(many_actions)
  zelk_add_e2e_gtest(e2e_many_actions_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ManyActionsTest.cpp
    DEPENDS e2e_package_many_actions)
  target_compile_definitions(e2e_many_actions_tests PRIVATE "E2E_MANY_COUNT=${E2E_MANY_COUNT}")
endif()

# Message boxes in a real window: a virtual X display, and a Wine prefix of its own so that
# the display never reaches the wineserver (and the desktop) that the other tests share.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_executable(e2e_box_tests
    ${CMAKE_CURRENT_LIST_DIR}/PackageRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBoxTest.cpp
    ${CMAKE_SOURCE_DIR}/res/Messages.rc)
  target_link_libraries(e2e_box_tests PRIVATE zelk_test_support zelk_core gmock gtest msi)
  add_dependencies(e2e_box_tests ${ZELK_E2E_PACKAGES})
  add_test(NAME e2e_box_tests
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-box-tests.sh ${CMAKE_BINARY_DIR}/wine-run.sh
                   ${CMAKE_BINARY_DIR}/wineprefix-display --gtest $<TARGET_FILE:e2e_box_tests>)
  set_tests_properties(e2e_box_tests PROPERTIES TIMEOUT 600 LABELS e2e)
endif()

# Faulty callees whose failures are not ignored: each installation ends with 1603 and is
# rolled back. wixl writes no rollback actions, so the clean-up row scheduled for the
# rollback gets its type (in-script + rollback) once the package is built.
zelk_add_e2e_package(fault_rollback)
zelk_set_e2e_action_types(fault_rollback RollbackCleanup=3329)
# Rollback rows of the package whose temporary folder has blanks in its name.
zelk_add_e2e_package(temp_names)
zelk_set_e2e_action_types(temp_names RollbackCleanup=3329 RollbackBinary=3329)
zelk_add_e2e_gtest(e2e_fault_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaultRollbackTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TempFolderNameTest.cpp
  DEPENDS e2e_package_fault_rollback_types e2e_package_temp_names_types)

# Wide texts: wixl drops property values outside code page 1252, so the package gets the
# UTF-8 code page and its non-ASCII value once it is built.
zelk_add_e2e_package(call_keys)
set(call_keys_codepage ${ZELK_FIXTURE_DIR}/e2e_call_keys-codepage.idt)
file(WRITE ${call_keys_codepage} "\r\n\r\n65001\t_ForceCodepage\r\n")
set(E2E_WIDE_VALUE "Grüße Ωμέγα 日本")
add_custom_command(
  OUTPUT ${ZELK_FIXTURE_DIR}/e2e_call_keys.codepage
  COMMAND ${MSIBUILD} e2e_call_keys.msi -i ${call_keys_codepage}
  COMMAND ${MSIBUILD} e2e_call_keys.msi
          -q "UPDATE `Property` SET `Value`='${E2E_WIDE_VALUE}' WHERE `Property`='WIDEIN'"
  COMMAND ${CMAKE_COMMAND} -E touch e2e_call_keys.codepage
  WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
  DEPENDS ${ZELK_FIXTURE_DIR}/e2e_call_keys.msi
  COMMENT "Giving e2e_call_keys.msi the UTF-8 code page and its non-ASCII property value"
  VERBATIM)
add_custom_target(e2e_package_call_keys_codepage ALL DEPENDS ${ZELK_FIXTURE_DIR}/e2e_call_keys.codepage)
add_dependencies(e2e_package_call_keys_codepage e2e_package_call_keys)
zelk_add_e2e_gtest(e2e_call_keys_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CallKeysTest.cpp
  DEPENDS e2e_package_call_keys_codepage)

# FailWhen and FailMessage, and values in units, with the reference's recipes.
zelk_add_e2e_package(fail_when)
zelk_add_e2e_gtest(e2e_fail_when_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FailWhenTest.cpp
  DEPENDS e2e_package_fail_when)

# Structures: the test module's and the system's; fields that hidden values fill.
zelk_add_e2e_package(structs)
zelk_add_e2e_package(hidden_fields)
zelk_add_e2e_gtest(e2e_struct_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StructTest.cpp ${CMAKE_CURRENT_LIST_DIR}/HiddenFieldsTest.cpp
  DEPENDS e2e_package_structs e2e_package_hidden_fields)

# A package whose description file the build writes (it is UTF-16 and several megabytes).
find_program(PYTHON3 python3 REQUIRED)
set(utf16_large_description ${ZELK_FIXTURE_DIR}/e2e_utf16_large-Dll_.ini)
set(description_writer ${CMAKE_SOURCE_DIR}/tests/robustness/make_descriptions.py)
add_custom_command(
  OUTPUT ${utf16_large_description}
  COMMAND ${PYTHON3} ${description_writer} e2e-utf16-large ${utf16_large_description}
  DEPENDS ${description_writer}
  COMMENT "Writing the description file of e2e_utf16_large.msi")
zelk_add_e2e_package(utf16_large)
add_custom_command(OUTPUT ${ZELK_FIXTURE_DIR}/e2e_utf16_large.msi APPEND DEPENDS ${utf16_large_description})
zelk_add_e2e_gtest(e2e_description_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LargeDescriptionTest.cpp
  DEPENDS e2e_package_utf16_large)

# The sections that zelk-check --describe prints from the prototypes of the tree's width, with
# only their section and property names filled in: checked, installed and run.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(describe_width 64)
else()
  set(describe_width 32)
endif()
add_test(NAME e2e_describe
         COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/describe_package.py
                 --checker "${CMAKE_BINARY_DIR}/wine-run.sh $<TARGET_FILE:zelk-check>" --width ${describe_width}
                 --zelk $<TARGET_FILE:Zelk> --wxi ${CMAKE_SOURCE_DIR}/wix/zelk.wxi
                 --install ${CMAKE_BINARY_DIR}/wine-run.sh --work ${CMAKE_BINARY_DIR}/describe-package)
set_tests_properties(e2e_describe PROPERTIES TIMEOUT 300 LABELS e2e
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")

# The 32-bit build's installations once more in a 64-bit prefix, by its 64-bit installer.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  include(${CMAKE_SOURCE_DIR}/tests/support/Win64Run.cmake)
  foreach(program e2e_tests e2e_fault_tests e2e_call_keys_tests e2e_struct_tests e2e_fail_when_tests)
    zelk_add_win64_run(${program} LABELS e2e)
  endforeach()
endif()

# Module names in code page 932: the build converts the description file from UTF-8, and a
# test program that runs under that code page (in the prefix of the other code page tests)
# installs the package. The 32-bit build only, as the other code page tests.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(codepage_description ${ZELK_FIXTURE_DIR}/e2e_codepage-Dll_.ini)
  set(codepage_source ${CMAKE_CURRENT_LIST_DIR}/packages/codepage-Dll_.ini)
  add_custom_command(
    OUTPUT ${codepage_description}
    COMMAND ${PYTHON3} -c
            "import sys; open(sys.argv[2], 'wb').write(open(sys.argv[1], encoding='utf-8').read().encode('cp932'))"
            ${codepage_source} ${codepage_description}
    DEPENDS ${codepage_source}
    COMMENT "Writing the description file of e2e_codepage.msi in code page 932"
    VERBATIM)
  zelk_add_e2e_package(codepage)
  add_custom_command(OUTPUT ${ZELK_FIXTURE_DIR}/e2e_codepage.msi APPEND DEPENDS ${codepage_description})
  zelk_add_e2e_gtest(e2e_codepage_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodePageTest.cpp
    DEPENDS e2e_package_codepage code_page_locales)
  set_property(TEST e2e_codepage_tests APPEND PROPERTY ENVIRONMENT
    "LOCPATH=${ZELK_LOCALES}" "LC_ALL=ja_JP.UTF-8" "ZELK_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-932")
endif()
