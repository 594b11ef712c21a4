set(INVOKE_PORTABLE
  ${CMAKE_CURRENT_LIST_DIR}/ModuleSearch.cpp)
set(INVOKE_WINDOWS
  ${CMAKE_CURRENT_LIST_DIR}/DebuggerOffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Invoke.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowsInvokePlatform.cpp)
list(APPEND INVOKE_PORTABLE
  ${CMAKE_CURRENT_LIST_DIR}/DebuggerCommand.cpp)
list(APPEND INVOKE_WINDOWS
  ${CMAKE_CURRENT_LIST_DIR}/DebuggerAttach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FaultGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowsDebuggerPlatform.cpp)
# Why a call failed, for the log.
list(APPEND INVOKE_PORTABLE
  ${CMAKE_CURRENT_LIST_DIR}/FaultText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadFailureText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StackImbalanceText.cpp)
list(APPEND INVOKE_WINDOWS
  ${CMAKE_CURRENT_LIST_DIR}/CallFailureLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleFacts.cpp)
# The call primitive: the machine code of the target's architecture.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND INVOKE_WINDOWS
    ${CMAKE_CURRENT_LIST_DIR}/GuardedCallX64.S
    ${CMAKE_CURRENT_LIST_DIR}/GuardedCallX64Handler.cpp)
else()
  list(APPEND INVOKE_WINDOWS ${CMAKE_CURRENT_LIST_DIR}/GuardedCall.cpp)
endif()
