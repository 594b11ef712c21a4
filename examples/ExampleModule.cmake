# The example's module, greeter.dll, in every Windows tree (tests or not): the release archive
# carries it beside the example package's sources, so that the example builds from the archive
# alone. It lands in examples/ of the tree; the example package copies it beside its .wxs.
# Stripped, as Zelk.dll is: no symbol table that could name a build folder. Included by the
# top-level CMakeLists.txt.
include_guard(GLOBAL)

add_library(example_greeter SHARED ${CMAKE_SOURCE_DIR}/examples/module/Greeter.cpp)
set_target_properties(example_greeter PROPERTIES PREFIX "" OUTPUT_NAME greeter
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/examples)
# --kill-at: the plain names (AddNumbers, not AddNumbers@8), as Dll_.ini names them.
target_link_options(example_greeter PRIVATE -Wl,--kill-at -s)
