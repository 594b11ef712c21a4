#include "installer/ExecuteSequence.h"

#include "base/InstallerApi.h"
#include "installer/MsiQuery.h"
#include "installer/RecordField.h"

SequenceRow ExecuteSequenceRowOf(MSIHANDLE database, const char* action) {
  SequenceRow row;
  CMsiQuery query;
  OwnedMsiHandle record;
  if (query.QueryRow(database, record, kQueryExecuteSequenceRow, action) != ERROR_SUCCESS) return row;
  const int sequence = Installer().RecordGetInteger(record.Get(), 1);
  // A row without a number (read as MSI_NULL_INTEGER, the least int) or a negative one (for
  // the ends of an installation) runs nowhere in the course of the sequence.
  if (sequence < 0) return row;
  row.found = true;
  row.sequence = sequence;
  row.condition = RecordFieldText(record.Get(), 2);
  return row;
}

bool ConditionHolds(MSIHANDLE session, const std::string& condition) {
  if (condition.empty()) return true;
  const MSICONDITION answer = Installer().EvaluateCondition(session, condition.c_str());
  return answer == MSICONDITION_TRUE || answer == MSICONDITION_NONE;
}
