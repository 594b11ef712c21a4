#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

// The section's own verdict beside the function's result, from two keys:
//   FailWhen=FREEMIB < 500        an installer condition, evaluated by the installer after the
//                                 call and its write-back: true fails the action
//   FailMessage=Only [FREEMIB] MiB are free.
//                                 a text the installer formats ([NAME] a property, hidden ones
//                                 masked) and shows as its own error message whenever the
//                                 action fails by its result or by FailWhen: a box in a full
//                                 user interface, a line in the log of a quiet one
// Each asks the installer only when the section has its key. They are for immediate actions:
// an action of the installation script reads no properties.
class FailCheck {
 public:
  // The keys' entries, empty when missing. In an action of the installation script either key
  // raises FAIL_UNKNOWN_TOKEN naming it, before anything is called.
  FailCheck(MSIHANDLE session, const char* condition, const char* message, bool inScript);

  // Whether FailWhen holds, asked of the installer once (false without the key; an empty or
  // blank condition holds nothing). A condition the installer cannot evaluate raises
  // FAIL_UNKNOWN_TOKEN naming it.
  bool ConditionHolds() const;
  // "FailWhen 'FREEMIB < 500' is true", for the result's line.
  std::string Reason() const;
  // Formats FailMessage and sends it as the installer's error message; nothing without the key.
  void SendMessage() const;

 private:
  MSIHANDLE session_;
  std::string condition_;
  std::string message_;
};
