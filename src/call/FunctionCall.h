#pragma once
#include <windows.h>
#include <msi.h>

#include <memory>
#include <string>
#include <vector>

#include "base/FixedText.h"
#include "call/ArgWord.h"
#include "call/Argument.h"
#include "call/CallWords.h"
#include "call/DescriptionLayouts.h"
#include "call/WideText.h"

// Everything needed to call one exported function for one action and to deliver its
// results: filled by the dispatcher, invoked once, written back, destroyed.
class CFunctionCall {
 public:
  explicit CFunctionCall(MSIHANDLE session);
  virtual ~CFunctionCall();
  CFunctionCall(const CFunctionCall&) = delete;
  CFunctionCall& operator=(const CFunctionCall&) = delete;

  std::string modulePath;
  // A copy in a temporary folder: what lies beside it may be anyone's, so the modules it
  // needs are not looked for there.
  bool moduleIsTemporaryCopy = false;
  std::string functionName;

  void SetReturn(const char* entry);
  // The description the action reads, whose layout sections STRUCT arguments name; it must
  // outlive the call. Without it, every STRUCT argument fails as naming no layout section.
  void SetDescription(const CIniFile& description);
  // The next argument; past kMaxArgumentWords it raises FAIL_UNKNOWN_TOKEN naming the entry.
  void AddArgument(const char* entry);
  void SetDebuggerSettingsPath(const char* path);
  // The debugger window setting as start-up took it from the package, for an action of the
  // installation script, which reads no settings file: the file is the user's to change.
  void SetDebuggerWindowSetting(const char* value);
  // The entries of the keys Convention and Success; an unknown word raises
  // FAIL_UNKNOWN_TOKEN naming it.
  void SetConvention(const char* word);
  void SetSuccessRule(const char* word);
  // The entry of the key LastError: empty, or the property "[NAME]" that the thread's last
  // error goes to after the call (unsigned decimal); anything else raises FAIL_UNKNOWN_TOKEN
  // naming it.
  void SetLastErrorTarget(const char* entry);

  // Loads, calls and releases; answers 1 when the result word fails the action under the
  // Success rule (by default: the function returned zero), else 0.
  int Invoke();
  // Why the result word failed the action, for the log.
  std::string FailedResultReason() const;
  // The thread's last error after the call, with the system's text, for the log:
  // "GetLastError 2 (0x00000002): File not found." (masked when LastError names a hidden
  // property).
  std::string LastErrorText() const;
  // The return property first, then every out-argument in order, then the LastError property.
  void WriteBack();

  // Read by the invocation and the debugger offer.
  bool OfferDebugger();
  bool AskDebuggerWindow();
  bool ReadDebuggerWindow(HWND& window);

  const std::vector<ArgWord>& ArgumentWords() const { return argumentWords_; }
  bool ReturnsToProperty() const { return returnToProperty_; }
  const std::string& ReturnProperty() const { return returnProperty_; }
  int ReturnType() const { return returnType_; }
  ArgWord ResultWord() const { return resultWord_; }
  CallConvention Convention() const { return convention_; }
  SuccessRule Success() const { return successRule_; }
  std::uint32_t LastError() const { return lastError_; }
  const std::string& LastErrorProperty() const { return lastErrorProperty_; }
  // The part of the result word that counts for the Return type (WordWidth.h): what the
  // verdict reads and a NUMBER or POINTER Return writes.
  std::int64_t CountedResult() const;
  // The counted result in decimal and hex, for the log.
  std::string CountedResultText() const;
  const std::string& DebuggerSettingsPath() const { return debuggerSettingsPath_; }

 private:
  // The Return type makes the result an address (POINTER, STRING, WSTRING): every bit counts.
  bool AddressResult() const;
  std::unique_ptr<DescriptionLayouts> layouts_;
  std::vector<std::unique_ptr<CArgument>> arguments_;
  std::vector<ArgWord> argumentWords_;
  // The property each word was read from ("" for a literal): the log masks a hidden one's.
  std::vector<std::string> argumentProperties_;
  bool returnToProperty_ = false;
  std::string returnProperty_;
  int returnType_ = 0;
  CallConvention convention_ = CallConvention::kStdcall;
  SuccessRule successRule_ = SuccessRule::kNonzero;
  MSIHANDLE session_;
  ArgWord resultWord_ = 0;
  std::uint32_t lastError_ = 0;
  std::string lastErrorProperty_;  // empty: the last error goes to no property
  // A STRING result is copied before the module is released (it may point into the module).
  LongText resultText_;
  WideTextBuffer resultWideText_;
  bool resultTextValid_ = false;
  std::string debuggerSettingsPath_;
  bool debuggerWindowGiven_ = false;
  std::string debuggerWindowSetting_;

  // The property the result word goes to, for the log's masking; null when it goes nowhere.
  const char* ReturnPropertyForLog() const { return returnToProperty_ ? returnProperty_.c_str() : nullptr; }
};
