# Writes the action entry points DLL0 .. DLL<COUNT-1> from ActionExport.cpp.in and the
# export list with their ordinals (ZelkStartup 1, ZelkCleanup 2, DLLn n + 3).
file(READ ${CMAKE_CURRENT_LIST_DIR}/ActionExport.cpp.in entry_template)

set(cpp "// Generated from res/ActionExport.cpp.in; do not edit.\n")
string(APPEND cpp "#include \"front/ActionExport.h\"\n\n")
set(def "LIBRARY ${LIBRARY}\nEXPORTS\n  ZelkStartup @1\n  ZelkCleanup @2\n")

math(EXPR last "${COUNT} - 1")
foreach(N RANGE 0 ${last})
  string(CONFIGURE "${entry_template}" entry @ONLY)
  string(APPEND cpp "${entry}")
  math(EXPR ordinal "${N} + 3")
  string(APPEND def "  DLL${N} @${ordinal}\n")
endforeach()

file(WRITE ${OUT_DIR}/ActionExports.cpp.tmp "${cpp}")
file(WRITE ${OUT_DIR}/Zelk.def.tmp "${def}")
file(COPY_FILE ${OUT_DIR}/ActionExports.cpp.tmp ${OUT_DIR}/ActionExports.cpp ONLY_IF_DIFFERENT)
file(COPY_FILE ${OUT_DIR}/Zelk.def.tmp ${OUT_DIR}/Zelk.def ONLY_IF_DIFFERENT)
