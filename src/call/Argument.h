#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

#include "call/ArgWord.h"
#include "call/CallWords.h"
#include "call/WideText.h"
#include "front/FixedText.h"

// One parameter of the called function. The constructors read the in-value at once and
// raise CZelkException; the value word stays valid (pointing into the object) until the
// object is destroyed, after the write-back.
class CArgument {
 public:
  virtual ~CArgument() = default;
  virtual ArgWord ValueWord() = 0;
  virtual void WriteBack() = 0;

 protected:
  explicit CArgument(MSIHANDLE session) : session_(session) {}
  // The out bit needs a property reference: sets the write-back target or raises
  // FAIL_OUT_NOT_PROPERTY with the value text.
  void TakeOutTarget(const char* valueText, unsigned direction);

  bool writeBack_ = false;
  std::string propertyName_;
  MSIHANDLE session_;
};

// "NUMBER" and "null_pointer": the number itself; never written back.
class CNumberArgument final : public CArgument {
 public:
  CNumberArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override {}

 private:
  ArgWord value_ = 0;
};

// "POINTER": the address of a 32-bit cell, written back as signed decimal text.
class CPointerArgument final : public CArgument {
 public:
  CPointerArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  std::int32_t cell_ = 0;
};

// "STRING": the address of a 1024-character text buffer.
class CStringArgument final : public CArgument {
 public:
  CStringArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  LongText text_;
};

// "WSTRING": the address of a buffer of 1024 UTF-16 units, read and written through the
// installer's wide forms so that no character is lost to the ANSI code page.
class CWideStringArgument final : public CArgument {
 public:
  CWideStringArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  WideTextBuffer text_;
};
