zelk_add_gtest(invoke_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CallFailureLogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CallPrimitiveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CopyTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FailureTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InvokeLogicTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleFactsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RealInvokeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LastErrorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleSearchTest.cpp
  DEPENDS zelk_needs_dependency zelk_dependency zelk_arith zelk_text zelk_wide zelk_data zelk_stack zelk_faults zelk_cdecl
    zelk_threads package_session)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  target_sources(invoke_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CallPrimitiveX64Test.cpp)
  add_dependencies(invoke_tests zelk_words64)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debugger.cmake)
