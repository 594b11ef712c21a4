#pragma once
#include <windows.h>
#include <msi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "call/ArgWord.h"
#include "call/Argument.h"
#include "front/FixedText.h"

// Type codes of Return and argument entries.
enum TypeCode : int { TYPE_NUMBER = 1, TYPE_STRING = 2, TYPE_POINTER = 3, TYPE_NULL_POINTER = 4 };

// Everything needed to call one exported function for one action and to deliver its
// results: filled by the dispatcher, invoked once, written back, destroyed.
class CFunctionCall {
 public:
  explicit CFunctionCall(MSIHANDLE session);
  virtual ~CFunctionCall();
  CFunctionCall(const CFunctionCall&) = delete;
  CFunctionCall& operator=(const CFunctionCall&) = delete;

  std::string modulePath;
  std::string functionName;

  void SetReturn(const char* entry);
  void AddArgument(const char* entry);
  void SetDebuggerSettingsPath(const char* path);

  // Loads, calls and releases; answers 1 when the function returned zero, else 0.
  int Invoke();
  // The return property first, then every out-argument in order.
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
  const std::string& DebuggerSettingsPath() const { return debuggerSettingsPath_; }

 private:
  std::vector<std::unique_ptr<CArgument>> arguments_;
  std::vector<ArgWord> argumentWords_;
  std::map<std::string, int> typeTable_;
  bool returnToProperty_ = false;
  std::string returnProperty_;
  int returnType_ = 0;
  MSIHANDLE session_;
  ArgWord resultWord_ = 0;
  // A STRING result is copied before the module is released (it may point into the module).
  LongText resultText_;
  bool resultTextValid_ = false;
  std::string debuggerSettingsPath_;
};
