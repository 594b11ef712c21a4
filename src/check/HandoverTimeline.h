#pragma once
#include <string>
#include <vector>

#include "CheckContext.h"

// What InstallExecuteSequence does to the records that start-up hands in-script actions, in
// the sequence's order: the start-ups that make them (the first) and give them anew (each one
// sequenced again later), and the immediate actions that set properties, which are set-property
// actions and Zelk actions writing results back. An in-script action takes into the script
// the record of the last start-up before it.
class HandoverTimeline {
 public:
  struct Setter {
    std::string property;
    std::string action;  // the custom action
    long sequence = 0;
    bool setProperty = false;  // a set-property action; else a Zelk action writing back
    std::string text;          // a set-property action's value, formatted when it runs
    std::string export_;       // a Zelk action's export
  };

  explicit HandoverTimeline(const CheckContext& c);

  bool HasStartup() const { return !startups_.empty(); }
  long FirstStartup() const { return startups_.empty() ? -1 : startups_.front(); }
  // The last start-up sequenced before at; -1 when none is.
  long LastStartupBefore(long at) const;
  // The scheduled immediate actions that set property name, in the sequence's order.
  std::vector<const Setter*> SettersOf(const std::string& name) const;

 private:
  std::vector<long> startups_;   // lowest first
  std::vector<Setter> setters_;  // in the sequence's order
};

// The properties that a text of the installer's format references ([NAME]; not [#file],
// [$component], [%ENVIRONMENT], [\x] and the like), each once.
std::vector<std::string> PropertiesReferencedBy(const std::string& formatted);

// "MakeInstallId (DLL3, sequence 1007)", "SetWriteInstallId (sequence 1008)".
std::string SetterText(const HandoverTimeline::Setter& setter);
