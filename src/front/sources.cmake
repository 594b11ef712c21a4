set(FRONT_PORTABLE)
# DllMain.cpp and the generated entry points go into Zelk.dll alone (src/CMakeLists.txt).
set(FRONT_WINDOWS
  ${CMAKE_CURRENT_LIST_DIR}/ActionExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleHold.cpp)
