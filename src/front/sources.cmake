set(FRONT_PORTABLE)
set(FRONT_WINDOWS
  ${CMAKE_CURRENT_LIST_DIR}/ActionExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FailureMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileSystemApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowingApi.cpp)
