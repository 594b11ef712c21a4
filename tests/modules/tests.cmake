# Ordinary DLLs for the invocation tests and the end-to-end packages; each source file says
# what its module exports.
zelk_add_test_module(zelk_arith ${CMAKE_CURRENT_LIST_DIR}/Arith.c)
zelk_add_test_module(zelk_text ${CMAKE_CURRENT_LIST_DIR}/Text.c)
# The stack and fault modules are machine-specific: the x64 build has modules of its own
# with the same exports, breaking the call and handling exceptions in the x64 way.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  zelk_add_test_module(zelk_stack ${CMAKE_CURRENT_LIST_DIR}/StackX64.S)
  zelk_add_test_module(zelk_faults ${CMAKE_CURRENT_LIST_DIR}/FaultsX64.cpp)
  zelk_add_test_module(zelk_words64 ${CMAKE_CURRENT_LIST_DIR}/Words64.c)
else()
  zelk_add_test_module(zelk_stack ${CMAKE_CURRENT_LIST_DIR}/Stack.c)
  zelk_add_test_module(zelk_faults ${CMAKE_CURRENT_LIST_DIR}/Faults.cpp)
endif()
zelk_add_test_module(zelk_wide ${CMAKE_CURRENT_LIST_DIR}/Wide.c)
zelk_add_test_module(zelk_data ${CMAKE_CURRENT_LIST_DIR}/Data.c)
zelk_add_test_module(zelk_cdecl ${CMAKE_CURRENT_LIST_DIR}/Cdecl.c)
# A module and the module it needs; the needed one lives apart from every other fixture.
zelk_add_test_module(zelk_dependency ${CMAKE_CURRENT_LIST_DIR}/Dependency.c)
set_target_properties(zelk_dependency PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZELK_FIXTURE_DIR}/dependency)
zelk_add_test_module(zelk_needs_dependency ${CMAKE_CURRENT_LIST_DIR}/NeedsDependency.c)
target_link_libraries(zelk_needs_dependency PRIVATE zelk_dependency)
zelk_add_test_module(zelk_threads ${CMAKE_CURRENT_LIST_DIR}/Threads.c)
