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
// results: filled by the dispatcher, invoked once (InvokeCall, invoke/Invoke.h), written
// back, destroyed.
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

  // Why the result word failed the action, for the log.
  std::string FailedResultReason() const;
  // The thread's last error after the call, with the system's text, for the log:
  // "GetLastError 2 (0x00000002): File not found." (masked when LastError names a hidden
  // property).
  std::string LastErrorText() const;
  // The return property first, then every out-argument in order, then the LastError property.
  void WriteBack();

  // What the invocation (invoke/Invoke.h) reads and records.
  const std::vector<ArgWord>& ArgumentWords() const { return argumentWords_; }
  // For each argument word, in argument order, whether the log masks it: its entry names a
  // property whose value the log masks, or what it points at takes or gives such a value (a
  // structure's field). Asked when a line is to show the words.
  std::vector<bool> MaskedWords() const;
  // After a call that came back, while its module is still loaded: a returned text may live
  // inside the module. Copies the text that the result word of a STRING or WSTRING Return
  // points to, read through reader; answers whether it went on beyond the buffer and was cut.
  bool CopyResultText(ArgWord result, PointedTextReader& reader);
  // The same for the texts that the arguments' structures point to.
  void CopyPointedTexts(PointedTextReader& reader);
  void SetResultWord(ArgWord word) { resultWord_ = word; }
  // The thread's last error as the callee left it.
  void SetLastErrorCode(std::uint32_t code) { lastError_ = code; }
  // The property the result word goes to, for the log's masking; null when it goes nowhere.
  const char* ReturnPropertyForLog() const { return returnToProperty_ ? returnProperty_.c_str() : nullptr; }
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
  // What the debugger offer (invoke/DebuggerOffer.h) reads.
  const std::string& DebuggerSettingsPath() const { return debuggerSettingsPath_; }
  // Whether start-up handed the debugger window setting over (SetDebuggerWindowSetting):
  // then it is read instead of the settings file.
  bool DebuggerWindowGiven() const { return debuggerWindowGiven_; }
  const std::string& DebuggerWindowSetting() const { return debuggerWindowSetting_; }

 private:
  // The Return type makes the result an address (POINTER, STRING, WSTRING): every bit counts.
  bool AddressResult() const;
  std::unique_ptr<DescriptionLayouts> layouts_;
  std::vector<std::unique_ptr<CArgument>> arguments_;
  std::vector<ArgWord> argumentWords_;
  // The property each word's entry names ("" for a literal).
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
};
