set(CALL_PORTABLE
  ${CMAKE_CURRENT_LIST_DIR}/EntryGrammar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumberText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScanFields.cpp)
set(CALL_WINDOWS
  ${CMAKE_CURRENT_LIST_DIR}/Argument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionCall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyAccess.cpp)
