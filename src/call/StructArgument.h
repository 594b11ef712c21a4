#pragma once
#include <windows.h>
#include <msi.h>

#include <memory>
#include <string>
#include <vector>

#include "call/Argument.h"
#include "call/DescriptionLayouts.h"
#include "call/GuardedBlock.h"
#include "call/StructLayout.h"

// "STRUCT": the address of a structure laid out as the layout section that the entry's value
// names ("out, MEMORYSTATUSEX, STRUCT"). It lives in a guarded block (an inaccessible page
// follows its last byte). The structure starts as zeros; size32 fields hold its size; in
// fills every field that has a value, out only those whose value is a literal, inout all of
// them; after the call, out and inout write every property field back. str and wstr fields
// point at copies of their values that live as long as the argument.
//
// Everything is checked in the constructor, before anything is called: FAIL_UNKNOWN_TYPE for
// an unknown field type or a bad N, FAIL_PROPERTY_GET for a property that cannot be read,
// FAIL_UNKNOWN_TOKEN for anything else (a missing layout section, a value that does not fit
// its field, a reference that names no property, the limits); the text names the section,
// the field and the reason.
class CStructArgument final : public CArgument {
 public:
  CStructArgument(unsigned index, const char* valueText, unsigned direction, MSIHANDLE session,
                  const DescriptionLayouts* layouts);
  ~CStructArgument() override;
  ArgWord ValueWord() override;
  void CopyPointedTexts(PointedTextReader& reader) override;
  void WriteBack() override;
  // "Arg0: out STRUCT [MEMORYSTATUSEX] of 64 bytes": its fields have had their lines.
  std::string DescribeForLog(unsigned index, const ArgumentFields& entry) const override;
  // A property field whose property the log masks, in any direction.
  bool HoldsMaskedValue() const override;
  std::size_t Size() const { return layout_.size; }
  const std::string& Section() const { return layout_.section; }

 private:
  // "[MEMORYSTATUSEX] of 64 bytes"
  std::string ValueForLog(const char* hidden) const override;
  struct PointedText;
  void Fill(const LayoutField& field, bool fromProperty);
  unsigned char* At(const LayoutField& field) const;
  [[noreturn]] void Fail(int kind, const std::string& key, const std::string& reason) const;
  // Fails the field that its value does not fit; a masked value is neither quoted nor
  // measured in the reason.
  [[noreturn]] void FailValue(const LayoutField& field, bool fromProperty, const std::string& reason) const;
  std::string Where(const LayoutField& field) const;

  unsigned index_;
  unsigned direction_;
  StructLayout layout_;
  std::unique_ptr<GuardedBlock> block_;
  // The copies str and wstr fields point at, and the texts read back after the call.
  std::vector<std::unique_ptr<GuardedUnits<char>>> copies_;
  std::vector<std::unique_ptr<GuardedUnits<wchar_t>>> wideCopies_;
  std::vector<std::unique_ptr<PointedText>> pointed_;
};
