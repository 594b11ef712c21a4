# The Windows API table and its reader (native build): the reader on a table of its own, the
# table the build wrote, and its structures against mingw's gcc at both widths; the checks and
# --describe that read it.
find_program(MINGW64_GCC x86_64-w64-mingw32-gcc-win32 REQUIRED)
get_target_property(windows_api_table windows_api_table TABLE_FILE)
get_target_property(windows_api_header windows_api_table USER_MODE_HEADER)

zelk_add_native_gtest(native_windows_api_tests check/WindowsApiTableTest.cpp check/WindowsApiHeadersTest.cpp
                      check/HeaderLayoutTest.cpp check/PrototypeChecksTest.cpp check/DescribeFunctionTest.cpp)
target_link_libraries(native_windows_api_tests PRIVATE zelk_check)
add_dependencies(native_windows_api_tests windows_api_table)
target_compile_definitions(native_windows_api_tests PRIVATE
  "ZELK_WINDOWS_API_TABLE=\"${windows_api_table}\"" "ZELK_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")

add_executable(windows_api_asserts ${tests_dir}/check/WindowsApiAsserts.cpp)
target_compile_options(windows_api_asserts PRIVATE ${ZELK_NATIVE_WARNINGS})
target_link_libraries(windows_api_asserts PRIVATE zelk_check)
add_dependencies(windows_api_asserts windows_api_table)
add_test(NAME native_windows_api_layouts
         COMMAND bash ${tests_dir}/check/windows-api-layouts.sh $<TARGET_FILE:windows_api_asserts> ${windows_api_table}
                 ${windows_api_header} ${MINGW_GCC} ${MINGW64_GCC} ${CMAKE_CURRENT_BINARY_DIR}/windows-api-layouts)
set_tests_properties(native_windows_api_layouts PROPERTIES TIMEOUT 300 LABELS native)
