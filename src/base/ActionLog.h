#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

#include "base/FixedText.h"
#include "base/InstallerApi.h"

// The story of one export in the installer's log (msiexec /l*v): informational messages
// sent through the export's own session handle, each line beginning with the export's
// name so that one action's lines can be picked out. Only while an ActionLog lives do
// lines go anywhere; the innermost one is current.
//
// Lines are kept and sent several to a message (CR LF between them): each message costs
// the installer a round of its own, from an action server a call to another process.
// What is kept goes out when the log ends, when a new log begins inside it, and on Flush,
// which the module calls before anything that may not come back (code of another module,
// a message box), so that the log tells everything up to there.
class ActionLog {
 public:
  // Asks the installer nothing: the hidden-property list is read when a line first has a
  // property's value to show, and the run mode when it is first asked for, each once.
  ActionLog(MSIHANDLE session, const char* exportName) noexcept;
  ~ActionLog();
  ActionLog(const ActionLog&) = delete;
  ActionLog& operator=(const ActionLog&) = delete;

  // printf-style line to the current log; nothing when there is none.
  static void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Sends the current log's kept lines now.
  static void Flush();
  // Whether the export runs from the installation script (deferred, rollback or commit),
  // asked of the installer once per log.
  bool RunsFromScript() noexcept;
  // The run mode as the action learnt it without asking; the answer of RunsFromScript from
  // now on.
  bool KnowRunsFromScript(bool runsFromScript) noexcept;
  // value, or asterisks when the property is one that the package keeps out of logs
  // (named in MsiHiddenProperties), or CustomActionData in an action of the installation
  // script.
  static std::string Shown(const char* propertyName, const char* value);
  // A text for the log: quoted, or asterisks for the value of a hidden property.
  static std::string Quoted(const char* propertyName, const char* value);
  // Whether the current log masks the value of the property (false without a log).
  static bool Hides(const char* propertyName);
  // What the log shows in place of a masked value.
  static constexpr const char* kMask = "**********";

 private:
  void Keep(const char* line);
  void SendKept();
  bool IsHidden(const char* propertyName);
  // The hidden-property list as the package holds it now; without memory for it, or when it
  // cannot be read whole, every value is masked.
  void ReadHiddenList() noexcept;

  MSIHANDLE session_;
  // One record carries every message of the export, made for the first and closed with
  // the log: a message costs the installer its two fields and the message only.
  OwnedMsiHandle record_;
  FixedText<64> exportName_;
  std::string kept_;              // the lines not sent yet, as they read
  std::string keptFormat_;        // the same, escaped as the installer's format
  std::string hiddenProperties_;  // ";"-separated, as the package lists them
  bool hiddenListRead_ = false;
  bool hideAll_ = false;
  bool modeAsked_ = false;
  bool runsFromScript_ = false;  // and so CustomActionData is hidden
  ActionLog* previous_;
};
