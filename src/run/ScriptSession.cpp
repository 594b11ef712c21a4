#include "run/ScriptSession.h"

#include <cstring>
#include <cwchar>

namespace {

// The installer's answer for a text into a caller's buffer: the length without the zero,
// ERROR_MORE_DATA when it does not fit (the buffer then holds what fits).
UINT DeliverText(const std::string& text, char* buffer, DWORD* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  // Read before the next line overwrites it: size brings in the buffer's room, the zero included,
  // and takes out the full text length. A text of 5 with room for 3 leaves 2 characters and the
  // zero, sets size to 5 and answers ERROR_MORE_DATA. A text of 3 with room for 3 does not fit
  // either, since the zero needs a place.
  DWORD capacity = *size;
  *size = static_cast<DWORD>(text.size());
  if (!buffer) return ERROR_SUCCESS;
  // Must come before the copy: capacity is unsigned, so capacity - 1 would wrap round to a huge
  // count.
  if (capacity == 0) return ERROR_MORE_DATA;
  std::size_t copied = text.size() < capacity ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return text.size() < capacity ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

// The same in UTF-16 units.
UINT DeliverWideText(const std::wstring& text, wchar_t* buffer, DWORD* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  DWORD capacity = *size;
  *size = static_cast<DWORD>(text.size());
  if (!buffer) return ERROR_SUCCESS;
  // As above, keeps capacity - 1 from wrapping round at zero.
  if (capacity == 0) return ERROR_MORE_DATA;
  std::size_t copied = text.size() < capacity ? text.size() : capacity - 1;
  std::wmemcpy(buffer, text.data(), copied);
  buffer[copied] = L'\0';
  return text.size() < capacity ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

// The installer keeps one value per property: the wide form reads what the ANSI one does.
std::wstring WideFromAnsiText(const std::string& text) {
  // MultiByteToWideChar treats a length of zero as an error, so the empty text is answered without
  // it.
  if (text.empty()) return std::wstring();
  // The first call only measures. The length is passed explicitly, so the count has no closing
  // zero and the string gets exactly the text's units.
  int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(units > 0 ? static_cast<std::size_t>(units) : 0, L'\0');
  if (units > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
  return wide;
}

}  // namespace

// real_ is declared before override_ and so is bound first, to the installer in place until now;
// bound afterwards, it could lead back to this object and forward to itself.
ScriptSession::ScriptSession(std::string customActionData)
    : real_(Installer()), customActionData_(std::move(customActionData)), override_(*this) {}

UINT ScriptSession::GetProperty(MSIHANDLE session, const char* name, char* buffer, DWORD* size) {
  if (name && std::strcmp(name, "CustomActionData") == 0) return DeliverText(customActionData_, buffer, size);
  if (name && (std::strcmp(name, "ProductCode") == 0 || std::strcmp(name, "UserSID") == 0))
    return real_.GetProperty(session, name, buffer, size);
  // A null name ends here too: the caller gets ERROR_SUCCESS and a length of 0, not an error.
  return DeliverText(std::string(), buffer, size);
}

UINT ScriptSession::GetPropertyW(MSIHANDLE session, const wchar_t* name, wchar_t* buffer, DWORD* size) {
  if (name && std::wcscmp(name, L"CustomActionData") == 0)
    return DeliverWideText(WideFromAnsiText(customActionData_), buffer, size);
  if (name && (std::wcscmp(name, L"ProductCode") == 0 || std::wcscmp(name, L"UserSID") == 0))
    return real_.GetPropertyW(session, name, buffer, size);
  return DeliverWideText(std::wstring(), buffer, size);
}

UINT ScriptSession::SetPropertyW(MSIHANDLE session, const wchar_t* name, const wchar_t* value) {
  // Reaches the open package whatever the name is, but reading CustomActionData back still gives
  // the constructor's text.
  return real_.SetPropertyW(session, name, value);
}

UINT ScriptSession::SetProperty(MSIHANDLE session, const char* name, const char* value) {
  return real_.SetProperty(session, name, value);
}

BOOL ScriptSession::GetMode(MSIHANDLE session, MSIRUNMODE mode) {
  // These three modes exclude one another for an action, so they are answered together; the other
  // modes are asked of the real session.
  if (mode == MSIRUNMODE_SCHEDULED) return TRUE;
  if (mode == MSIRUNMODE_ROLLBACK || mode == MSIRUNMODE_COMMIT) return FALSE;
  return real_.GetMode(session, mode);
}

MSIHANDLE ScriptSession::GetActiveDatabase(MSIHANDLE) { return 0; }

UINT ScriptSession::GetTargetPath(MSIHANDLE session, const char* folder, char* buffer, DWORD* size) {
  return real_.GetTargetPath(session, folder, buffer, size);
}
INSTALLSTATE ScriptSession::GetComponentPath(const char* product, const char* component, char* buffer, DWORD* size) {
  return real_.GetComponentPath(product, component, buffer, size);
}
int ScriptSession::ProcessMessage(MSIHANDLE session, INSTALLMESSAGE type, MSIHANDLE record) {
  return real_.ProcessMessage(session, type, record);
}
UINT ScriptSession::FormatRecord(MSIHANDLE session, MSIHANDLE record, char* buffer, DWORD* size) {
  return real_.FormatRecord(session, record, buffer, size);
}
MSICONDITION ScriptSession::EvaluateCondition(MSIHANDLE session, const char* condition) {
  return real_.EvaluateCondition(session, condition);
}
UINT ScriptSession::OpenView(MSIHANDLE database, const char* query, MSIHANDLE* view) {
  return real_.OpenView(database, query, view);
}
UINT ScriptSession::ViewExecute(MSIHANDLE view, MSIHANDLE parameters) { return real_.ViewExecute(view, parameters); }
UINT ScriptSession::ViewFetch(MSIHANDLE view, MSIHANDLE* record) { return real_.ViewFetch(view, record); }
MSIHANDLE ScriptSession::CreateRecord(UINT fields) { return real_.CreateRecord(fields); }
UINT ScriptSession::RecordSetString(MSIHANDLE record, UINT field, const char* value) {
  return real_.RecordSetString(record, field, value);
}
UINT ScriptSession::RecordGetString(MSIHANDLE record, UINT field, char* buffer, DWORD* size) {
  return real_.RecordGetString(record, field, buffer, size);
}
int ScriptSession::RecordGetInteger(MSIHANDLE record, UINT field) { return real_.RecordGetInteger(record, field); }
UINT ScriptSession::RecordReadStream(MSIHANDLE record, UINT field, char* buffer, DWORD* size) {
  return real_.RecordReadStream(record, field, buffer, size);
}
UINT ScriptSession::CloseHandle(MSIHANDLE handle) { return real_.CloseHandle(handle); }
