#include "ApiParameters.h"

#include "ModuleFiles.h"
#include "installer/DescriptionKeys.h"

namespace {

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The step that a type's value is: an array's element, a bit field's storage.
const ApiTypeStep& Element(const ApiType& type, std::size_t step) {
  return step + 1 < type.steps.size() ? type.steps[step + 1] : type.steps[step];
}

}  // namespace

const ApiPrototype* SystemPrototype(const CWindowsApiTable& api, unsigned bits, const std::string& sourceKind,
                                    const std::string& module, const std::string& func) {
  if (sourceKind != kSourceLocal || module.empty() || !NamesSystemFolder(module)) return nullptr;
  const ApiPrototype* prototype = api.Function(bits, func);
  if (!prototype) return nullptr;
  const std::string name = LowerCase(FileNameOf(module));
  // The loader adds ".dll" to a name without an extension.
  const std::string file = name.find('.') == std::string::npos ? name + ".dll" : name;
  for (const std::string& dll : prototype->dlls)
    if (dll == file) return prototype;
  return nullptr;
}

bool PassedAsCopyAddress(const ApiValue& parameter, unsigned bits) {
  if (bits != 64 || parameter.type.steps.empty()) return false;
  const ApiTypeKind kind = parameter.type.steps.front().kind;
  if (kind != ApiTypeKind::Struct && kind != ApiTypeKind::Union) return false;
  return parameter.size != 1 && parameter.size != 2 && parameter.size != 4 && parameter.size != 8;
}

unsigned ParameterWords(const ApiValue& parameter, unsigned bits) {
  if (bits == 64) return 1;
  return parameter.size <= 4 ? 1 : (parameter.size + 3) / 4;
}

unsigned PrototypeWords(const ApiPrototype& prototype, unsigned bits) {
  unsigned words = 0;
  for (const ApiValue& parameter : prototype.parameters) words += ParameterWords(parameter, bits);
  return words;
}

TextKind PointedText(const ApiType& type) {
  const ApiTypeStep* pointee = type.Pointee();
  if (!pointee) return TextKind::kNone;
  if (pointee->kind == ApiTypeKind::Char) return TextKind::kAnsi;
  if (pointee->kind == ApiTypeKind::WideChar) return TextKind::kWide;
  return TextKind::kNone;
}

bool IsPointerSized(const ApiValue& parameter, unsigned bits) {
  if (parameter.size != bits / 8 || parameter.type.steps.empty()) return false;
  const ApiTypeKind kind = parameter.type.steps.front().kind;
  return kind == ApiTypeKind::Pointer || kind == ApiTypeKind::Signed || kind == ApiTypeKind::Unsigned;
}

bool IsRegistryKey(const ApiValue& parameter) {
  const ApiTypeStep* pointee = parameter.type.Pointee();
  return pointee && pointee->kind == ApiTypeKind::Struct && pointee->record == "HKEY__";
}

std::string ParameterText(const ApiValue& parameter) {
  if (parameter.name.empty()) return parameter.spelling;
  const bool pointer = !parameter.spelling.empty() && parameter.spelling.back() == '*';
  return parameter.spelling + (pointer ? "" : " ") + parameter.name;
}

std::string PrototypeText(const ApiPrototype& prototype) {
  std::string text = prototype.result.spelling + " " + prototype.name + "(";
  for (std::size_t i = 0; i < prototype.parameters.size(); ++i)
    text += (i ? ", " : "") + ParameterText(prototype.parameters[i]);
  if (prototype.arity == ApiArity::Variadic) text += prototype.parameters.empty() ? "..." : ", ...";
  return text + ")";
}

bool IsRecord(const ApiType& type) {
  if (type.steps.empty()) return false;
  const ApiTypeKind kind = type.steps.front().kind;
  return kind == ApiTypeKind::Struct || kind == ApiTypeKind::Union;
}

std::string FieldWordOf(const ApiValue& field) {
  const std::string bytes = "bytes[" + std::to_string(field.size) + "]";
  if (field.type.steps.empty()) return bytes;
  std::size_t at = 0;
  if (field.type.steps.front().kind == ApiTypeKind::BitField) at = 1;  // the storage unit's type
  const ApiTypeStep& step = field.type.steps[at];
  switch (step.kind) {
    case ApiTypeKind::Pointer:
      return "ptr";
    case ApiTypeKind::Signed:
    case ApiTypeKind::Unsigned:
    case ApiTypeKind::Char:
    case ApiTypeKind::WideChar: {
      const bool isSigned = step.kind == ApiTypeKind::Signed || step.kind == ApiTypeKind::Char;
      const unsigned size = step.kind == ApiTypeKind::Char ? 1 : step.kind == ApiTypeKind::WideChar ? 2 : step.bytes;
      if (size != 1 && size != 2 && size != 4 && size != 8) return bytes;
      return (isSigned ? "i" : "u") + std::to_string(size * 8);
    }
    case ApiTypeKind::Struct:
      return step.record == "_GUID" && field.size == 16 ? "guid" : bytes;
    case ApiTypeKind::Array: {
      const ApiTypeStep& element = Element(field.type, at);
      if (element.kind == ApiTypeKind::Char) return "char[" + std::to_string(step.count) + "]";
      if (element.kind == ApiTypeKind::WideChar) return "wchar[" + std::to_string(step.count) + "]";
      return bytes;
    }
    default:
      return bytes;
  }
}
