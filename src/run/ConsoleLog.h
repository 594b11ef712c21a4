#pragma once
#include <windows.h>
#include <msi.h>

// Prints the installer's messages of this process (informational lines, warnings, errors,
// the called function's own messages) to standard output as they are sent, while an
// Echo lives. The installer's internal UI is off for as long as the ConsoleLog lives.
class ConsoleLog {
 public:
  ConsoleLog();
  ~ConsoleLog();
  ConsoleLog(const ConsoleLog&) = delete;
  ConsoleLog& operator=(const ConsoleLog&) = delete;

  // Messages are printed only while one lives: costing's own lines stay out.
  class Echo {
   public:
    Echo();
    ~Echo();
    Echo(const Echo&) = delete;
    Echo& operator=(const Echo&) = delete;
  };

 private:
  INSTALLUI_HANDLERA previousHandler_;
  INSTALLUILEVEL previousLevel_;
};
