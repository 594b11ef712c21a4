#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

#include "call/ArgWord.h"
#include "call/CallWords.h"
#include "call/GuardedBlock.h"
#include "call/WideText.h"
#include "base/FixedText.h"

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

// "POINTER": the address of a cell of one word (WordWidth.h says what it holds), written
// back as signed decimal text.
class CPointerArgument final : public CArgument {
 public:
  CPointerArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  ArgWord cell_ = 0;
};

// The text buffers handed to a called function are the whole text objects, so that in a
// guarded block the buffer's end is where the inaccessible page begins.
static_assert(sizeof(LongText) == LongText::Capacity(), "a STRING buffer is its text object");
static_assert(sizeof(WideTextBuffer) == WideTextBuffer::Capacity() * sizeof(wchar_t),
              "a WSTRING buffer is its text object");

// "STRING": the address of a 1024-character text buffer, followed by an inaccessible page.
class CStringArgument final : public CArgument {
 public:
  CStringArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  GuardedText<LongText> text_;
};

// "WSTRING": the address of a buffer of 1024 UTF-16 units, read and written through the
// installer's wide forms so that no character is lost to the ANSI code page; an
// inaccessible page follows it.
class CWideStringArgument final : public CArgument {
 public:
  CWideStringArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  GuardedText<WideTextBuffer> text_;
};
