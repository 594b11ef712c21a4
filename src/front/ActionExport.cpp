#include "front/ActionExport.h"

#include <cstdio>

#include "front/Dispatcher.h"
#include "base/FixedText.h"

UINT RunActionExport(int number, MSIHANDLE session) {
  LongText section;
  std::snprintf(section.data(), section.Capacity(), "DLL%d", number);
  return DispatchAction(session, section.c_str());
}
