#include "call/StructArgument.h"

#include <cstring>
#include <cwchar>

#include "base/ActionLog.h"
#include "base/CalleeFault.h"
#include "base/TrimBlanks.h"
#include "base/WholeProperty.h"
#include "base/ZelkException.h"
#include "call/FieldValue.h"
#include "call/PropertyAccess.h"
#include "call/WideText.h"
#include "installer/DescriptionKeys.h"

namespace {

constexpr unsigned kWordBytes = sizeof(ArgWord);
// The longest text a str or wstr field gives back: as long as the largest structure.
constexpr std::size_t kPointedTextUnits = kMaxStructBytes;

std::string Trimmed(const char* text) { return std::string(TrimBlanks(text ? text : "", kFieldBlanks)); }

bool IsText(FieldKind kind) { return kind == FieldKind::kWchar || kind == FieldKind::kStr || kind == FieldKind::kWstr; }

}  // namespace

struct CStructArgument::PointedText {
  const LayoutField* field = nullptr;
  bool valid = false;
  std::string text;
  std::wstring wide;
};

CStructArgument::~CStructArgument() = default;

void CStructArgument::Fail(int kind, const std::string& key, const std::string& reason) const {
  LayoutError error;
  error.section = layout_.section;
  error.key = key;
  error.reason = reason;
  ActionLog::Write("%s: %s: nothing is called", ArgumentKey(index_).c_str(), error.Text().c_str());
  throw CZelkException(kind, error.Text().c_str());
}

void CStructArgument::FailValue(const LayoutField& field, bool fromProperty, const std::string& reason) const {
  if (!fromProperty) Fail(FAIL_UNKNOWN_TOKEN, field.key, reason);
  if (ActionLog::Hides(FieldPropertyName(field).c_str()))
    Fail(FAIL_UNKNOWN_TOKEN, field.key,
         "the value of " + field.value + " is no value for " + FieldTypeName(field.type));
  Fail(FAIL_UNKNOWN_TOKEN, field.key, reason + " (the value of " + field.value + ")");
}

bool CStructArgument::HoldsMaskedValue() const {
  for (const LayoutField& field : layout_.fields)
    if (IsPropertyField(field) && ActionLog::Hides(FieldPropertyName(field).c_str())) return true;
  return false;
}

std::string CStructArgument::Where(const LayoutField& field) const {
  return ArgumentKey(index_) + ": [" + layout_.section + "] " + field.key + " at " + std::to_string(field.offset) +
         ": " + FieldTypeName(field.type);
}

unsigned char* CStructArgument::At(const LayoutField& field) const {
  return static_cast<unsigned char*>(block_->Data()) + field.offset;
}

namespace {

// The whole value through the wide form; FAIL_PROPERTY_GET with the name when the
// installer cannot deliver it.
std::wstring ReadWideFieldProperty(MSIHANDLE session, const std::string& name) {
  std::wstring value;
  if (ReadWholeWideProperty(session, WideName(name.c_str()).c_str(), value) != ERROR_SUCCESS)
    throw CZelkException(FAIL_PROPERTY_GET, name.c_str());
  return value;
}

std::wstring WideOfAnsi(const std::string& text) {
  std::vector<wchar_t> units(text.size() + 1);
  WideFromAnsi(text.data(), text.size(), units.data(), units.size());
  return units.data();
}

}  // namespace

CStructArgument::CStructArgument(unsigned index, const char* valueText, unsigned direction, MSIHANDLE session,
                                 const DescriptionLayouts* layouts)
    : CArgument(session), index_(index), direction_(direction) {
  const std::string name = Trimmed(valueText);
  layout_.section = name;
  if (name.empty()) Fail(FAIL_UNKNOWN_TOKEN, "", "a STRUCT argument names its layout section");
  if (IsReservedLayoutName(name))
    Fail(FAIL_UNKNOWN_TOKEN, "", "the section of an action, or one that start-up writes, is no layout");
  if (!layouts || !layouts->Has(name)) Fail(FAIL_UNKNOWN_TOKEN, "", "no layout section of that name");
  LayoutError error;
  if (!ReadLayout(name, DescriptionLayouts::Section(*layouts, name), kWordBytes, layout_, error))
    Fail(error.kind == LayoutError::Kind::kType ? FAIL_UNKNOWN_TYPE : FAIL_UNKNOWN_TOKEN, error.key, error.reason);
  // Every reference names a property, before any is read.
  for (const LayoutField& field : layout_.fields)
    if (IsPropertyField(field) && Trimmed(FieldPropertyName(field).c_str()).empty())
      Fail(FAIL_UNKNOWN_TOKEN, field.key, "'" + field.value + "' names no property");

  block_ = std::make_unique<GuardedBlock>(layout_.size);
  std::memset(block_->Data(), 0, layout_.size);
  for (const LayoutField& field : layout_.fields) {
    if (field.type.kind == FieldKind::kSize32) {
      WriteLittleEndian(At(field), 4, layout_.size);
      ActionLog::Write("%s = %u", Where(field).c_str(), static_cast<unsigned>(layout_.size));
      continue;
    }
    if (!field.hasValue) continue;
    const bool fromProperty = IsPropertyField(field);
    // A literal is filled in every direction (a version field, say); a property only when
    // the argument goes in.
    if (!fromProperty || (direction & kDirectionIn)) Fill(field, fromProperty);
    if (fromProperty && (direction & kDirectionOut)) writeBack_ = true;
  }
}

void CStructArgument::Fill(const LayoutField& field, bool fromProperty) {
  const std::string property = FieldPropertyName(field);
  const char* hidden = fromProperty ? property.c_str() : nullptr;
  const std::string from = fromProperty ? " from " + field.value : "";
  const FieldKind kind = field.type.kind;
  const bool wide = kind == FieldKind::kWchar || kind == FieldKind::kWstr;

  std::string text;
  std::wstring wideText;
  if (fromProperty) {
    if (wide) {
      wideText = ReadWideFieldProperty(session_, property);
    } else if (ReadWholeProperty(session_, property.c_str(), text) != ERROR_SUCCESS) {
      ActionLog::Write("%s: property %s cannot be read", Where(field).c_str(), property.c_str());
      throw CZelkException(FAIL_PROPERTY_GET, property.c_str());
    }
  } else if (kind == FieldKind::kChar || IsText(kind)) {
    // Text literals stand between two delimiters, as STRING literals do.
    if (!LiteralInside(field.value, text))
      Fail(FAIL_UNKNOWN_TOKEN, field.key, "the text " + field.value + " does not stand between two delimiters");
    if (wide) wideText = WideOfAnsi(text);
  } else {
    text = field.value;
  }

  switch (kind) {
    case FieldKind::kWchar: {
      if (wideText.size() > field.type.count - 1)
        FailValue(field, fromProperty,
                  "a text of " + std::to_string(wideText.size()) + " units does not fit " + FieldTypeName(field.type) +
                      " (at most " + std::to_string(field.type.count - 1) + " and the terminator)");
      std::memcpy(At(field), wideText.data(), wideText.size() * sizeof(wchar_t));
      ActionLog::Write("%s = %s%s", Where(field).c_str(),
                       ActionLog::Quoted(hidden, Utf8FromWide(wideText.c_str()).c_str()).c_str(), from.c_str());
      return;
    }
    case FieldKind::kStr: {
      copies_.push_back(std::make_unique<GuardedUnits<char>>(text.size() + 1));
      std::memcpy(copies_.back()->data(), text.c_str(), text.size() + 1);
      WriteLittleEndian(At(field), kWordBytes, reinterpret_cast<ArgWord>(copies_.back()->data()));
      ActionLog::Write("%s = %s%s", Where(field).c_str(), ActionLog::Quoted(hidden, text.c_str()).c_str(),
                       from.c_str());
      return;
    }
    case FieldKind::kWstr: {
      wideCopies_.push_back(std::make_unique<GuardedUnits<wchar_t>>(wideText.size() + 1));
      std::memcpy(wideCopies_.back()->data(), wideText.c_str(), (wideText.size() + 1) * sizeof(wchar_t));
      WriteLittleEndian(At(field), kWordBytes, reinterpret_cast<ArgWord>(wideCopies_.back()->data()));
      ActionLog::Write("%s = %s%s", Where(field).c_str(),
                       ActionLog::Quoted(hidden, Utf8FromWide(wideText.c_str()).c_str()).c_str(), from.c_str());
      return;
    }
    default: {
      std::string reason;
      if (!EncodeFieldText(field.type, kWordBytes, text, At(field), reason)) FailValue(field, fromProperty, reason);
      const std::string shown = DecodeFieldText(field.type, kWordBytes, At(field));
      ActionLog::Write("%s = %s%s", Where(field).c_str(),
                       kind == FieldKind::kChar ? ActionLog::Quoted(hidden, shown.c_str()).c_str()
                                                : ActionLog::Shown(hidden, shown.c_str()).c_str(),
                       from.c_str());
      return;
    }
  }
}

ArgWord CStructArgument::ValueWord() { return reinterpret_cast<ArgWord>(block_->Data()); }

std::string CStructArgument::DescribeForLog(unsigned index, const ArgumentFields& entry) const {
  return "Arg" + std::to_string(index) + ": " + entry.direction.c_str() + " " + entry.typeName.c_str() + " " +
         ValueForLog(nullptr);
}

std::string CStructArgument::ValueForLog(const char* /*hidden*/) const {
  return "[" + layout_.section + "] of " + std::to_string(layout_.size) + " bytes";
}

std::unique_ptr<CArgument> MakeStructArgument(const ArgumentRequest& request) {
  return std::make_unique<CStructArgument>(request.index, request.valueText, request.direction, request.session,
                                           request.layouts);
}

void CStructArgument::CopyPointedTexts(PointedTextReader& reader) {
  if (!writeBack_) return;
  for (const LayoutField& field : layout_.fields) {
    const FieldKind kind = field.type.kind;
    if ((kind != FieldKind::kStr && kind != FieldKind::kWstr) || !IsPropertyField(field)) continue;
    auto pointed = std::make_unique<PointedText>();
    pointed->field = &field;
    const ArgWord address = static_cast<ArgWord>(ReadLittleEndian(At(field), kWordBytes));
    if (address == 0) {
      pointed->valid = true;  // a null pointer gives the empty text
    } else if (kind == FieldKind::kStr) {
      std::vector<char> buffer(kPointedTextUnits);
      pointed->valid = reader.CopyText(address, buffer.data(), buffer.size());
      if (pointed->valid) pointed->text = buffer.data();
    } else {
      std::vector<wchar_t> buffer(kPointedTextUnits);
      pointed->valid = reader.CopyWideText(address, buffer.data(), buffer.size());
      if (pointed->valid) pointed->wide = buffer.data();
    }
    pointed_.push_back(std::move(pointed));
  }
}

void CStructArgument::WriteBack() {
  if (!writeBack_) return;
  for (const LayoutField& field : layout_.fields) {
    if (!IsPropertyField(field) || field.type.kind == FieldKind::kSize32) continue;
    const std::string property = FieldPropertyName(field);
    const char* name = property.c_str();
    switch (field.type.kind) {
      case FieldKind::kWchar: {
        const wchar_t* units = reinterpret_cast<const wchar_t*>(At(field));
        std::size_t length = 0;
        while (length < field.type.count - 1 && units[length] != L'\0') ++length;
        const std::wstring text(units, length);
        ActionLog::Write("%s = %s to %s", Where(field).c_str(),
                         ActionLog::Quoted(name, Utf8FromWide(text.c_str()).c_str()).c_str(), field.value.c_str());
        WritePropertyWideText(session_, name, text.c_str());
        break;
      }
      case FieldKind::kStr:
      case FieldKind::kWstr: {
        const PointedText* pointed = nullptr;
        for (const auto& candidate : pointed_)
          if (candidate->field == &field) pointed = candidate.get();
        if (!pointed || !pointed->valid) {
          ActionLog::Write("%s: the text it points at cannot be read", Where(field).c_str());
          throw CalleeFault{EXCEPTION_ACCESS_VIOLATION};
        }
        if (field.type.kind == FieldKind::kStr) {
          ActionLog::Write("%s = %s to %s", Where(field).c_str(),
                           ActionLog::Quoted(name, pointed->text.c_str()).c_str(), field.value.c_str());
          WritePropertyText(session_, name, pointed->text.c_str());
        } else {
          ActionLog::Write("%s = %s to %s", Where(field).c_str(),
                           ActionLog::Quoted(name, Utf8FromWide(pointed->wide.c_str()).c_str()).c_str(),
                           field.value.c_str());
          WritePropertyWideText(session_, name, pointed->wide.c_str());
        }
        break;
      }
      default: {
        const std::string text = DecodeFieldText(field.type, kWordBytes, At(field));
        ActionLog::Write("%s = %s to %s", Where(field).c_str(),
                         field.type.kind == FieldKind::kChar ? ActionLog::Quoted(name, text.c_str()).c_str()
                                                             : ActionLog::Shown(name, text.c_str()).c_str(),
                         field.value.c_str());
        WritePropertyText(session_, name, text.c_str());
        break;
      }
    }
  }
}
