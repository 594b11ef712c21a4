#include "front/ActionExport.h"

#include <cstdio>

#include "base/FixedText.h"
#include "front/Dispatcher.h"

UINT RunActionExport(int number, MSIHANDLE session) {
  LongText section;
  std::snprintf(section.data(), section.Capacity(), "DLL%d", number);
  return DispatchAction(session, section.c_str());
}
