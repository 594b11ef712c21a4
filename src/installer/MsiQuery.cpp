#include "installer/MsiQuery.h"

UINT CMsiQuery::QueryRow(MSIHANDLE database, OwnedMsiHandle& record, const char* query, const char* item) {
  UINT answer = QueryView(database, query, item);
  if (answer != ERROR_SUCCESS) return answer;
  answer = Installer().ViewFetch(view_.Get(), record.Receive());
  // A failed fetch hands out no row.
  if (answer != ERROR_SUCCESS) record.Reset();
  return answer;
}

UINT CMsiQuery::OpenView(MSIHANDLE database, const char* query) {
  text_.Assign(query);
  view_.Reset();
  UINT answer = Installer().OpenView(database, query, view_.Receive());
  if (answer != ERROR_SUCCESS) view_.Reset();
  return answer;
}

UINT CMsiQuery::QueryView(MSIHANDLE database, const char* query, const char* item) {
  UINT answer = OpenView(database, query);
  if (answer != ERROR_SUCCESS) return answer;
  // The item fills the query's marker from a record: it is compared as a value and never
  // read as part of the query, whatever quotes or words it holds.
  OwnedMsiHandle parameters(Installer().CreateRecord(1));
  if (!parameters.Get()) return ERROR_FUNCTION_FAILED;
  answer = Installer().RecordSetString(parameters.Get(), 1, item ? item : "");
  if (answer != ERROR_SUCCESS) return answer;
  return Installer().ViewExecute(view_.Get(), parameters.Get());
}

UINT CMsiQuery::QueryView(MSIHANDLE database, const char* query) {
  UINT answer = OpenView(database, query);
  if (answer != ERROR_SUCCESS) return answer;
  return Installer().ViewExecute(view_.Get(), 0);
}
