#pragma once
#include <windows.h>
#include <msi.h>

#include <memory>
#include <string>

#include "base/FixedText.h"
#include "call/ArgWord.h"
#include "call/CallWords.h"
#include "call/EntryGrammar.h"
#include "call/GuardedBlock.h"
#include "call/WideText.h"

// Reads texts that the called function left in memory, guarded against a fault (the
// invocation's platform does it): false when the memory cannot be read.
class PointedTextReader {
 public:
  virtual ~PointedTextReader() = default;
  virtual bool CopyText(ArgWord address, char* buffer, std::size_t size) = 0;
  virtual bool CopyWideText(ArgWord address, wchar_t* buffer, std::size_t size) = 0;
};

class DescriptionLayouts;

// A word as the log shows it: decimal and hex, as wide as the target's words; a POINTER
// cell (cell true) as the number that its write-back gives.
std::string WordForLog(ArgWord word, bool cell);

// One parameter of the called function. The constructors read the in-value at once and
// raise CZelkException; the value word stays valid (pointing into the object) until the
// object is destroyed, after the write-back.
class CArgument {
 public:
  virtual ~CArgument() = default;
  virtual ArgWord ValueWord() = 0;
  virtual void WriteBack() = 0;
  // Right after the call, while the called module is still loaded: copies what pointers in
  // the argument point at and the write-back will need.
  virtual void CopyPointedTexts(PointedTextReader&) {}
  // The argument's line in the action log once it is made, values that come from a hidden
  // property masked: "Arg0: in NUMBER 40 (0x00000028) from [FIRST]". index: n of its key
  // Arg<n>; entry: its entry as read.
  virtual std::string DescribeForLog(unsigned index, const ArgumentFields& entry) const;
  // Whether the memory that the word points at takes a value of a property whose value the
  // log masks, or gives one to it: a field of a structure. The entry's own property is the
  // call's to judge (CFunctionCall::MaskedWords).
  virtual bool HoldsMaskedValue() const { return false; }

 protected:
  explicit CArgument(MSIHANDLE session) : session_(session) {}
  // How the argument is pushed, for its line: a number in decimal and hex, the text a buffer
  // holds (quoted), the cell a pointer points to. hidden: the property the value was read
  // from (null for a literal), whose value the log may mask.
  virtual std::string ValueForLog(const char* hidden) const = 0;
  // The buffer's size in units, which the line names after the type when it is not the
  // default.
  virtual std::size_t BufferUnits() const { return kDefaultBufferUnits; }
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
  std::string ValueForLog(const char* hidden) const override;
  ArgWord value_ = 0;
};

// "POINTER": the address of a cell of one word (WordWidth.h says what it holds), written
// back as signed decimal text. With a unit ("POINTER:MiB") the cell holds bytes and the
// property a count of the unit, both ways; a count whose bytes do not fit the cell raises
// FAIL_UNKNOWN_TOKEN naming the value.
class CPointerArgument final : public CArgument {
 public:
  CPointerArgument(const char* valueText, unsigned direction, MSIHANDLE session, ByteUnit unit = ByteUnit::kBytes);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  std::string ValueForLog(const char* hidden) const override;
  ArgWord cell_ = 0;
  ByteUnit unit_;
};

// "STRING": the address of a text buffer of units characters (1024 unless the entry's fourth
// field says otherwise), followed by an inaccessible page.
class CStringArgument final : public CArgument {
 public:
  CStringArgument(const char* valueText, unsigned direction, MSIHANDLE session,
                  std::size_t units = kDefaultBufferUnits);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  std::string ValueForLog(const char* hidden) const override;
  std::size_t BufferUnits() const override { return text_.Capacity(); }
  GuardedUnits<char> text_;
};

// "WSTRING": the address of a buffer of units UTF-16 units (1024 by default), read and
// written through the installer's wide forms so that no character is lost to the ANSI code
// page; an inaccessible page follows it.
class CWideStringArgument final : public CArgument {
 public:
  CWideStringArgument(const char* valueText, unsigned direction, MSIHANDLE session,
                      std::size_t units = kDefaultBufferUnits);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  // As UTF-8.
  std::string ValueForLog(const char* hidden) const override;
  std::size_t BufferUnits() const override { return text_.Capacity(); }
  GuardedUnits<wchar_t> text_;
};

// "GUID": the address of 16 bytes laid out as the system's GUID, in from a registry-form
// literal ("{...}" between delimiters, as a STRING literal) or property, written back in
// upper-case registry form. An inaccessible page follows them. A malformed GUID raises
// FAIL_UNKNOWN_TOKEN naming it (a hidden property's value is not named).
class CGuidArgument final : public CArgument {
 public:
  CGuidArgument(const char* valueText, unsigned direction, MSIHANDLE session);
  ArgWord ValueWord() override;
  void WriteBack() override;

 private:
  // In registry form.
  std::string ValueForLog(const char* hidden) const override;
  GuardedBlock block_;
};

// What the factories of the type table get: one argument entry as read.
struct ArgumentRequest {
  unsigned index;         // n of its key Arg<n>
  const char* valueText;  // the entry's value
  unsigned direction;     // kDirectionIn and kDirectionOut bits
  std::size_t units;      // the buffer's size for a type that takes one, else kDefaultBufferUnits
  ByteUnit byteUnit;      // the type word's unit ("POINTER:MiB"), else kBytes
  MSIHANDLE session;
  const DescriptionLayouts* layouts;  // the layout sections STRUCT arguments name; may be null
};
using ArgumentFactory = std::unique_ptr<CArgument> (*)(const ArgumentRequest& request);

// The FACTORY of each row of the type table (call/ArgumentTypes.h), defined in its type's
// own file: it makes the argument and raises CZelkException as the constructor does.
#define ZELK_DECLARE_FACTORY(code, number, factory, ...) \
  std::unique_ptr<CArgument> factory(const ArgumentRequest& request);
ZELK_ARGUMENT_TYPES(ZELK_DECLARE_FACTORY)
#undef ZELK_DECLARE_FACTORY
