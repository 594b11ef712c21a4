#include "base/ActionLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/FormatEscape.h"
#include "base/InstallerApi.h"
#include "base/WholeProperty.h"

namespace {

ActionLog* g_current = nullptr;
// Long enough for a 1023-character value with its description around it.
constexpr std::size_t kLineSize = 4096;
// Lines are kept up to this many characters before they are sent; a longer line goes alone.
constexpr std::size_t kKeptSize = 4096;
constexpr const char* kLineBreak = "\r\n";

// The package's list of properties whose values stay out of logs. False when it cannot be
// read whole, so that the caller masks every value rather than miss one.
bool ReadHiddenProperties(MSIHANDLE session, std::string& list) {
  UINT answer = ReadWholeProperty(session, "MsiHiddenProperties", list);
  return answer == ERROR_SUCCESS || answer == ERROR_INVALID_HANDLE;
}

// Actions of the installation script (deferred, rollback, commit) cannot read
// MsiHiddenProperties on Windows: there the one value the package hands them, often a
// secret, counts as hidden.
bool AsksRunsFromScript(MSIHANDLE session) {
  return Installer().GetMode(session, MSIRUNMODE_SCHEDULED) || Installer().GetMode(session, MSIRUNMODE_ROLLBACK) ||
         Installer().GetMode(session, MSIRUNMODE_COMMIT);
}

constexpr const char* kScriptData = "CustomActionData";

}  // namespace

ActionLog::ActionLog(MSIHANDLE session, const char* exportName) noexcept
    : session_(session), exportName_(exportName), previous_(g_current) {
  // The outer log's lines come before this one's.
  if (previous_) previous_->SendKept();
  g_current = this;
}

bool ActionLog::RunsFromScript() noexcept {
  if (!modeAsked_) {
    runsFromScript_ = AsksRunsFromScript(session_);
    modeAsked_ = true;
  }
  return runsFromScript_;
}

bool ActionLog::KnowRunsFromScript(bool runsFromScript) noexcept {
  runsFromScript_ = runsFromScript;
  modeAsked_ = true;
  return runsFromScript_;
}

void ActionLog::ReadHiddenList() noexcept {
  if (hiddenListRead_) return;
  hiddenListRead_ = true;
  // Read when the first value is about to be shown, not when the log begins: a log that
  // shows no property's value costs the installer no call for it. A list set later in the
  // action (by the called function) is not seen; values shown after that are those of the
  // action's own properties, whose status the list had when it was read.
  try {
    hideAll_ = !ReadHiddenProperties(session_, hiddenProperties_);
  } catch (...) {
    hideAll_ = true;
  }
}

ActionLog::~ActionLog() {
  SendKept();
  g_current = previous_;
}

void ActionLog::Write(const char* format, ...) {
  if (!g_current) return;
  char line[kLineSize];
  int prefix = std::snprintf(line, sizeof line, "%s: ", g_current->exportName_.c_str());
  if (prefix < 0 || static_cast<std::size_t>(prefix) >= sizeof line) return;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line + prefix, sizeof line - prefix, format, arguments);
  va_end(arguments);
  g_current->Keep(line);
}

void ActionLog::Flush() {
  if (g_current) g_current->SendKept();
}

std::string ActionLog::Shown(const char* propertyName, const char* value) {
  if (Hides(propertyName)) return kMask;
  return value ? value : "";
}

bool ActionLog::Hides(const char* propertyName) {
  return g_current && propertyName && g_current->IsHidden(propertyName);
}

std::string ActionLog::Quoted(const char* propertyName, const char* value) {
  if (Hides(propertyName)) return kMask;
  return std::string("\"") + (value ? value : "") + "\"";
}

bool ActionLog::IsHidden(const char* propertyName) {
  if (std::strcmp(propertyName, kScriptData) == 0 && RunsFromScript()) return true;
  ReadHiddenList();
  if (hideAll_) return true;
  std::size_t nameLength = std::strlen(propertyName);
  if (nameLength == 0) return false;
  std::size_t start = 0;
  while (start <= hiddenProperties_.size()) {
    std::size_t end = hiddenProperties_.find(';', start);
    if (end == std::string::npos) end = hiddenProperties_.size();
    if (end - start == nameLength && hiddenProperties_.compare(start, nameLength, propertyName) == 0) return true;
    start = end + 1;
  }
  return false;
}

void ActionLog::Keep(const char* line) {
  if (!kept_.empty() && kept_.size() + std::strlen(line) > kKeptSize) SendKept();
  const std::size_t keptSize = kept_.size(), keptFormatSize = keptFormat_.size();
  try {
    if (!kept_.empty()) {
      kept_ += kLineBreak;
      keptFormat_ += kLineBreak;
    }
    kept_ += line;
    AppendEscapedForFormatting(keptFormat_, line);
  } catch (...) {
    // Without memory to keep it this line is lost; the lines kept before it still go.
    kept_.resize(keptSize);
    keptFormat_.resize(keptFormatSize);
    SendKept();
  }
}

void ActionLog::SendKept() {
  if (kept_.empty()) return;
  // Field 0 holds the lines themselves, as the log's format, so that no "1: " prefix
  // appears; field 1 keeps the plain text for whoever reads the record.
  if (!record_) record_.Reset(Installer().CreateRecord(1));
  if (record_) {
    Installer().RecordSetString(record_.Get(), 0, keptFormat_.c_str());
    Installer().RecordSetString(record_.Get(), 1, kept_.c_str());
    Installer().ProcessMessage(session_, INSTALLMESSAGE_INFO, record_.Get());
  }
  kept_.clear();
  keptFormat_.clear();
}
