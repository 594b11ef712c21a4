# The benchmark program (not a test: scripts/bench.sh runs it and prints its table), its
# module and its generated description files and packages of 11, 101 and 1001 sections.
include(${CMAKE_CURRENT_LIST_DIR}/BenchFixtures.cmake)

zelk_add_test_module(zelk_bench_module ${CMAKE_CURRENT_LIST_DIR}/module/BenchModule.c)

string(REPLACE "/" "\\" bench_fixture_dir "Z:${ZELK_FIXTURE_DIR}")
zelk_bench_write(${ZELK_FIXTURE_DIR}/bench-readme.txt "An installed file of the benchmark packages.\r\n")

set(bench_packages)
foreach(count 11 101 1001)
  zelk_bench_fixtures(${count} "${bench_fixture_dir}\\zelk_bench_module.dll")
  add_custom_command(
    OUTPUT ${ZELK_FIXTURE_DIR}/bench-${count}.msi
    COMMAND ${WIXL} ${ZELK_WIXL_ARGS} -o bench-${count}.msi bench-${count}.wxs
    WORKING_DIRECTORY ${ZELK_FIXTURE_DIR}
    DEPENDS ${ZELK_FIXTURE_DIR}/bench-${count}.wxs ${ZELK_FIXTURE_DIR}/bench-mixed-${count}.ini
            ${ZELK_FIXTURE_DIR}/bench-readme.txt zelk_bench_module
    COMMENT "Building package bench-${count}.msi")
  list(APPEND bench_packages ${ZELK_FIXTURE_DIR}/bench-${count}.msi)
endforeach()
add_custom_target(zelk_bench_packages DEPENDS ${bench_packages})

add_executable(zelk_bench
  ${CMAKE_CURRENT_LIST_DIR}/BenchMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BenchTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LookupBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActionBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp
  ${CMAKE_SOURCE_DIR}/res/Messages.rc)
target_include_directories(zelk_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(zelk_bench PRIVATE "ZELK_BENCH_FIXTURE_DIR=\"${ZELK_FIXTURE_DIR_WINE}\"")
target_link_libraries(zelk_bench PRIVATE zelk_core)
add_dependencies(zelk_bench zelk_bench_module zelk_bench_packages)

# The packages of the end-to-end comparison under msiexec (not built with zelk_bench).
include(${CMAKE_CURRENT_LIST_DIR}/MsiexecFixtures.cmake)
