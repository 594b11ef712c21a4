set(INVOKE_PORTABLE)
set(INVOKE_WINDOWS
  ${CMAKE_CURRENT_LIST_DIR}/DebuggerOffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuardedCall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Invoke.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowsInvokePlatform.cpp)
