# A second run of a 32-bit test program in a 64-bit Wine prefix of this tree (wineprefix64),
# made by the first run that needs it. The program starts the prefix's 64-bit msiexec
# (ZELK_E2E_INSTALLER), which runs the actions of 32-bit DLLs in its 32-bit custom-action
# host. The prefix is not the x64 tree's: its packages use the same product codes.
include_guard(GLOBAL)

function(zelk_configure_win64_runner)
  set(ZELK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix64)
  set(ZELK_WINEARCH win64)
  configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run-win64.sh @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endfunction()
zelk_configure_win64_runner()

# The CTest entry <target>_win64: the program of target, labels as given and "win64".
function(zelk_add_win64_run target)
  cmake_parse_arguments(R "" "" "LABELS" ${ARGN})
  add_test(NAME ${target}_win64 COMMAND ${CMAKE_BINARY_DIR}/wine-run-win64.sh --gtest $<TARGET_FILE:${target}>)
  # Under Wine, a 32-bit program reaches the 64-bit system folder through sysnative.
  set_tests_properties(${target}_win64 PROPERTIES TIMEOUT 600 LABELS "${R_LABELS};win64"
    ENVIRONMENT "ZELK_E2E_INSTALLER=C:\\windows\\sysnative\\msiexec.exe"
    ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
endfunction()
