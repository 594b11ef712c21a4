#include "call/Argument.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/ActionLog.h"
#include "base/WindowingApi.h"
#include "base/ZelkException.h"
#include "call/NumberText.h"
#include "call/PropertyAccess.h"
#include "call/PropertyReference.h"
#include "call/WordWidth.h"
#include "installer/DescriptionKeys.h"

namespace {

// A number as the word pushed for it: as wide as the word, not sign-extended beyond it.
ArgWord WordOf(std::int64_t number) { return static_cast<ArgWord>(NumberWord(number, kTargetWordBits)); }

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// The installer's dialog window: a top-level dialog first, else the dialog inside the
// setup's main window; none is no failure.
HWND FindInstallerDialog() {
  WindowingApi& windowing = Windowing();
  if (HWND dialog = windowing.FindTopWindow("MsiDialogCloseClass")) return dialog;
  if (HWND setup = windowing.FindTopWindow("Varnel_Win"))
    return windowing.FindChildWindow(setup, "MsiDialogCloseClass");
  return nullptr;
}

}  // namespace

// 32-bit words as "%d (0x%08X)"; 64-bit words as the number they stand for and all sixteen
// hex digits.
std::string WordForLog(ArgWord word, bool cell) {
  char text[64];
  if (kTargetWordBits == 32) {
    std::snprintf(text, sizeof text, "%d (0x%08X)", static_cast<int>(static_cast<std::int32_t>(word)),
                  static_cast<unsigned>(word));
  } else {
    std::int64_t number =
        cell ? NumberFromCell(word, kTargetWordBits) : static_cast<std::int64_t>(static_cast<std::uint64_t>(word));
    std::snprintf(text, sizeof text, "%" PRId64 " (0x%016" PRIX64 ")", number, static_cast<std::uint64_t>(word));
  }
  return text;
}

// A buffer of its own size reads as the entry wrote it: "out STRING, 32768".
std::string CArgument::DescribeForLog(unsigned index, const ArgumentFields& entry) const {
  const std::string property = PropertyReferenceName(entry.value.c_str());
  std::string type = entry.typeName.c_str();
  if (BufferUnits() != kDefaultBufferUnits) type += ", " + std::to_string(BufferUnits());
  return "Arg" + std::to_string(index) + ": " + entry.direction.c_str() + " " + type + " " +
         ValueForLog(property.empty() ? nullptr : property.c_str()) + " from " + entry.value.c_str();
}

void CArgument::TakeOutTarget(const char* valueText, unsigned direction) {
  if (!(direction & kDirectionOut)) return;
  if (!IsPropertyReference(valueText)) throw CZelkException(FAIL_OUT_NOT_PROPERTY, valueText);
  propertyName_ = PropertyReferenceName(valueText);
  writeBack_ = true;
}

// The direction does not matter to a number: it is always read and never written back.
CNumberArgument::CNumberArgument(const char* valueText, unsigned /*direction*/, MSIHANDLE session)
    : CArgument(session) {
  valueText = TextOrEmpty(valueText);
  if (IsPropertyReference(valueText))
    value_ = WordOf(ReadPropertyNumber(session, valueText));
  else if (std::strcmp(valueText, kValueMsiHandle) == 0)
    value_ = static_cast<ArgWord>(session);
  else if (std::strcmp(valueText, kValueMsiWindowHandle) == 0)
    value_ = reinterpret_cast<ArgWord>(FindInstallerDialog());
  else
    value_ = WordOf(ParseNumber64(valueText));
}

ArgWord CNumberArgument::ValueWord() { return value_; }

std::string CNumberArgument::ValueForLog(const char* hidden) const {
  return ActionLog::Shown(hidden, WordForLog(value_, false).c_str());
}

std::unique_ptr<CArgument> MakeNumberArgument(const ArgumentRequest& request) {
  return std::make_unique<CNumberArgument>(request.valueText, request.direction, request.session);
}

// The in-value is read before the out check, so an unreadable "inout" property fails as a
// read and an "inout" literal fails as no property.
CPointerArgument::CPointerArgument(const char* valueText, unsigned direction, MSIHANDLE session, ByteUnit unit)
    : CArgument(session), unit_(unit) {
  valueText = TextOrEmpty(valueText);
  if (direction & kDirectionIn) {
    std::int64_t number =
        IsPropertyReference(valueText) ? ReadPropertyNumber(session, valueText) : ParseNumber64(valueText);
    if (unit_ == ByteUnit::kBytes) {
      cell_ = static_cast<ArgWord>(CellFromNumber(number, kTargetWordBits));
    } else {
      std::uint64_t cell = 0;
      if (!CellFromUnits(number, kTargetWordBits, unit_, cell)) {
        const std::string shown =
            ActionLog::Shown(PropertyReferenceName(valueText).c_str(), std::to_string(number).c_str());
        ActionLog::Write("%s: %s%s is no count of bytes that a %u-bit cell holds", valueText, shown.c_str(),
                         ByteUnitSuffix(unit_).c_str(), kTargetWordBits);
        throw CZelkException(FAIL_UNKNOWN_TOKEN, valueText);
      }
      cell_ = static_cast<ArgWord>(cell);
    }
  }
  TakeOutTarget(valueText, direction);
}

ArgWord CPointerArgument::ValueWord() { return reinterpret_cast<ArgWord>(&cell_); }

void CPointerArgument::WriteBack() {
  if (!writeBack_) return;
  const std::int64_t number = unit_ == ByteUnit::kBytes
                                  ? NumberFromCell(cell_, kTargetWordBits)
                                  : static_cast<std::int64_t>(UnitsFromCell(cell_, kTargetWordBits, unit_));
  WritePropertyNumber(session_, propertyName_.c_str(), number);
}

std::string CPointerArgument::ValueForLog(const char* hidden) const {
  return ActionLog::Shown(hidden, ("cell " + WordForLog(cell_, true)).c_str());
}

std::unique_ptr<CArgument> MakePointerArgument(const ArgumentRequest& request) {
  return std::make_unique<CPointerArgument>(request.valueText, request.direction, request.session, request.byteUnit);
}

CStringArgument::CStringArgument(const char* valueText, unsigned direction, MSIHANDLE session, std::size_t units)
    : CArgument(session), text_(units) {
  valueText = TextOrEmpty(valueText);
  if (direction & kDirectionIn) {
    if (IsPropertyReference(valueText)) {
      ReadPropertyText(session, valueText, text_.data(), text_.Capacity());
    } else {
      // A literal stands between two delimiters, whatever they are; it is cut to the buffer.
      std::size_t length = std::strlen(valueText);
      if (length >= 2) {
        length -= 2;
        if (length > text_.Capacity() - 1) length = text_.Capacity() - 1;
        std::memcpy(text_.data(), valueText + 1, length);
        text_.data()[length] = '\0';
      }
    }
  }
  TakeOutTarget(valueText, direction);
}

ArgWord CStringArgument::ValueWord() { return reinterpret_cast<ArgWord>(text_.data()); }

void CStringArgument::WriteBack() {
  if (!writeBack_) return;
  // The called function may have filled the whole buffer without a zero: its last
  // character then gives way to the terminator, so at most units - 1 characters are
  // written back and nothing past the buffer is read.
  text_.Terminate();
  WritePropertyText(session_, propertyName_.c_str(), text_.c_str());
}

std::string CStringArgument::ValueForLog(const char* hidden) const { return ActionLog::Quoted(hidden, text_.c_str()); }

std::unique_ptr<CArgument> MakeStringArgument(const ArgumentRequest& request) {
  return std::make_unique<CStringArgument>(request.valueText, request.direction, request.session, request.units);
}
