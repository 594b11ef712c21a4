#include "DescribeFunction.h"

#include <algorithm>
#include <set>
#include <vector>

#include "ApiParameters.h"
#include "HeaderLayout.h"
#include "call/FieldType.h"
#include "call/StructLayout.h"

namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A name without its type prefix: lpDirectoryName is DirectoryName, dwMajorVersion MajorVersion,
// u.LowPart LowPart; a name of small letters alone stays as it is.
std::string Stripped(const std::string& name) {
  std::string last = name.substr(name.rfind('.') == std::string::npos ? 0 : name.rfind('.') + 1);
  while (!last.empty() && last.front() == '_') last.erase(0, 1);
  std::size_t i = 0;
  while (i < last.size() && IsLower(last[i])) ++i;
  return i < last.size() && IsUpper(last[i]) ? last.substr(i) : last;
}

std::string UpperName(const std::string& name) {
  std::string upper;
  for (char c : name)
    upper += IsLower(c) ? static_cast<char>(c - 'a' + 'A') : ((IsUpper(c) || (c >= '0' && c <= '9')) ? c : '_');
  return upper.empty() ? std::string("VALUE") : upper;
}

bool IsReserved(const std::string& name) {
  std::string lower;
  for (char c : name) lower += IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.find("reserved") != std::string::npos;
}

// The first field of a structure that the function reads its size from.
bool IsSizeFieldName(const std::string& name) {
  for (const char* known : {"cb", "cbSize", "dwSize", "dwLength", "nLength", "dwOSVersionInfoSize", "uSize",
                            "lStructSize", "cbStruct", "dwStructSize", "nSize"})
    if (name == known) return true;
  return false;
}

// A handle: a pointer to a DECLARE_HANDLE structure (HKEY, HWND), or HANDLE and its kin.
bool IsHandle(const ApiValue& parameter) {
  const ApiTypeStep* pointee = parameter.type.Pointee();
  if (!pointee) return false;
  if (pointee->kind == ApiTypeKind::Struct && pointee->record.size() > 2 &&
      pointee->record.compare(pointee->record.size() - 2, 2, "__") == 0)
    return true;
  return pointee->kind == ApiTypeKind::Void && !parameter.spelling.empty() && parameter.spelling.front() == 'H';
}

// One field of a layout section as it is printed.
struct OutField {
  std::string type;
  std::string value;    // "[NAME]", or empty
  std::string comment;  // empty: none
};

struct OutLayout {
  std::string name;
  std::string comment;
  unsigned pack = kDefaultPack;
  std::vector<OutField> fields;
};

// A structure's field that the layout holds, with what it stands for.
struct Leaf {
  const ApiValue* field;
  std::vector<std::string> bitNames;  // the bit fields of a storage unit
};

class Describer {
 public:
  Describer(const CWindowsApiTable& api, const ApiPrototype& prototype, unsigned bits)
      : api_(api), prototype_(prototype), bits_(bits) {}

  std::string Text();

 private:
  std::string Property(const std::string& name, const std::string& prefix = std::string());
  void Argument(const std::string& entry, const std::string& comment = std::string());
  void Parameter(const ApiValue& parameter);
  void Pointer(const ApiValue& parameter);
  std::string LayoutName(const ApiValue& parameter, const std::string& tag);
  bool Structure(const ApiValue& parameter, const ApiStructure& structure, const std::string& direction);
  bool LayOut(const std::vector<Leaf>& leaves, const ApiStructure& structure, const ApiStructure* other,
              const std::string& single, const std::string& prefix, unsigned pack, bool nameReserved,
              OutLayout& layout);
  void Result();

  const CWindowsApiTable& api_;
  const ApiPrototype& prototype_;
  unsigned bits_;
  std::vector<std::string> lines_;  // the call section's entries and comments
  std::vector<OutLayout> layouts_;
  std::set<std::string> properties_;
  std::set<std::string> sections_;
  unsigned argument_ = 0;
};

std::string Describer::Property(const std::string& name, const std::string& prefix) {
  std::string property = UpperName(Stripped(name));
  if (properties_.count(property)) property = UpperName(prefix.empty() ? name : prefix + "_" + Stripped(name));
  for (unsigned n = 2; properties_.count(property); ++n) property = UpperName(name) + std::to_string(n);
  properties_.insert(property);
  return "[" + property + "]";
}

void Describer::Argument(const std::string& entry, const std::string& comment) {
  if (!comment.empty()) lines_.push_back("; " + comment);
  lines_.push_back("Arg" + std::to_string(argument_++) + "=" + entry);
}

void Describer::Parameter(const ApiValue& parameter) {
  const std::string what = ParameterText(parameter);
  const unsigned words = ParameterWords(parameter, bits_);
  if (IsReserved(parameter.name)) {
    for (unsigned word = 0; word < words; ++word)
      Argument(
          parameter.type.IsPointer() || PassedAsCopyAddress(parameter, bits_) ? "in, 0, null_pointer" : "in, 0, NUMBER",
          word ? std::string() : what + ": reserved, 0");
    return;
  }
  const ApiTypeKind kind = parameter.type.steps.front().kind;
  if (kind == ApiTypeKind::Struct || kind == ApiTypeKind::Union) {
    if (PassedAsCopyAddress(parameter, bits_)) {
      const ApiStructure* structure = api_.Structure(bits_, parameter.type.steps.front().record);
      if (structure && Structure(parameter, *structure, "in")) return;
      Argument("in, 0, null_pointer", what + ": a structure by value, which the table does not lay out");
      return;
    }
    for (unsigned word = 0; word < words; ++word)
      Argument("in, " + Property(words == 1 ? parameter.name : parameter.name + std::to_string(word)) + ", NUMBER",
               word ? std::string()
                    : what + ": a structure of " + std::to_string(parameter.size) + " bytes by value, " +
                          (words == 1 ? "its bytes as one number (the first field in the low bits)"
                                      : "one NUMBER for each 4 of its bytes, in memory order"));
    return;
  }
  if (parameter.type.IsPointer() && !IsHandle(parameter)) {
    Pointer(parameter);
    return;
  }
  if (words == 2) {
    Argument("in, " + Property(parameter.name + "Low") + ", NUMBER",
             what + ": a 64-bit number takes two words at 32 bits, its low 32 bits first");
    Argument("in, " + Property(parameter.name + "High") + ", NUMBER");
    return;
  }
  std::string comment;
  if (IsRegistryKey(parameter))
    comment = what + ": an open key, or a predefined key as a negative decimal (HKEY_LOCAL_MACHINE is " +
              "-2147483646, HKEY_CURRENT_USER -2147483647 at both widths)";
  else if (kind == ApiTypeKind::Float)
    comment = what + ": a floating-point number, as the bits of its word";
  Argument("in, " + Property(parameter.name) + ", NUMBER", comment);
}

void Describer::Pointer(const ApiValue& parameter) {
  const std::string what = ParameterText(parameter);
  const ApiTypeStep& pointee = *parameter.type.Pointee();
  const bool isConst = pointee.isConst;
  const std::string direction = isConst ? "in" : "inout";
  const std::string unsaid =
      isConst ? std::string() : ": the header does not say whether the function reads or writes it, inout does both";
  const auto property = [&] { return Property(parameter.name); };
  switch (pointee.kind) {
    case ApiTypeKind::Char:
    case ApiTypeKind::WideChar: {
      const bool wide = pointee.kind == ApiTypeKind::WideChar;
      Argument(direction + ", " + property() + (wide ? ", WSTRING" : ", STRING"),
               isConst ? std::string()
                       : what + unsaid + "; a buffer of 1024 " + (wide ? "units" : "characters") +
                             ", or as many as a fourth field gives (', 32768')");
      return;
    }
    case ApiTypeKind::Struct:
    case ApiTypeKind::Union: {
      if (pointee.record == "_GUID") {
        Argument(direction + ", " + property() + ", GUID", isConst ? std::string() : what + unsaid);
        return;
      }
      const ApiStructure* structure = api_.Structure(bits_, pointee.record);
      if (structure && !structure->fields.empty() && structure->fields.front().name == "lpVtbl") {
        Argument("in, " + property() + ", NUMBER", what + ": a COM interface, its address as a number (0 for none)");
        return;
      }
      if (structure && Structure(parameter, *structure, direction)) return;
      Argument("in, 0, null_pointer", what + ": a structure that the headers do not lay out; 0 passes none");
      return;
    }
    case ApiTypeKind::Pointer:
      Argument(direction + ", " + property() + ", POINTER",
               isConst ? std::string() : what + unsaid + "; the cell holds one word (a handle, an address)");
      return;
    case ApiTypeKind::Signed:
    case ApiTypeKind::Unsigned:
    case ApiTypeKind::Float:
      if (pointee.bytes == 1) break;  // bytes: a buffer, below
      if (pointee.bytes == 8) {
        // A POINTER cell has 32 bits in Zelk.dll: a 64-bit number is a structure of one field.
        ApiValue number;
        number.size = 8;
        number.type.steps = {pointee};
        number.name = parameter.name;
        const ApiStructure cell{parameter.spelling, false, 8, 8, "", {number}};
        if (Structure(parameter, cell, direction)) return;
      }
      Argument(direction + ", " + property() + ", POINTER", isConst ? std::string() : what + unsaid);
      return;
    case ApiTypeKind::Function:
      Argument("in, 0, null_pointer", what + ": a function to call back, which Zelk cannot give: 0 passes none");
      return;
    default:
      break;
  }
  // void and bytes: a buffer, of the text kind that the function's name says.
  const bool wide = !prototype_.name.empty() && prototype_.name.back() == 'W';
  Argument(direction + ", " + property() + (wide ? ", WSTRING" : ", STRING"),
           what + (isConst ? "" : unsaid) + "; bytes: a " + (wide ? "WSTRING" : "STRING") + " buffer holds " +
               (wide ? "2048 bytes as 1024 UTF-16 units (a text the function writes comes back whole)"
                     : "1024 bytes (given back up to the first zero byte)") +
               "; give the function that size where it asks for one");
}

std::string Describer::LayoutName(const ApiValue& parameter, const std::string& tag) {
  std::size_t same = 0;
  for (const ApiValue& other : prototype_.parameters) {
    const ApiTypeStep* pointee = other.type.Pointee();
    if ((pointee && pointee->record == tag) || (!other.type.steps.empty() && other.type.steps.front().record == tag))
      ++same;
  }
  std::string name = tag.empty() || same > 1 ? Stripped(parameter.name) : api_.StructureName(bits_, tag);
  if (name.empty() || IsReservedLayoutName(name)) name = "Layout" + std::to_string(argument_);
  for (unsigned n = 2; sections_.count(name); ++n) name = Stripped(parameter.name) + std::to_string(n);
  sections_.insert(name);
  return name;
}

// The fields a layout holds: the structure's fields that are no records (a GUID member is
// one field), a storage unit once for all its bit fields, and of a union's members the last
// one declared: a later member that overlaps earlier fields takes their place from its offset on.
std::vector<Leaf> Leaves(const ApiStructure& structure) {
  std::vector<Leaf> chosen;
  std::string inside;  // the GUID member whose own members are skipped
  for (const ApiValue& field : structure.fields) {
    if (!inside.empty() && field.name.compare(0, inside.size(), inside) == 0) continue;
    const bool guid = !field.type.steps.empty() && field.type.steps.front().kind == ApiTypeKind::Struct &&
                      field.type.steps.front().record == "_GUID";
    if (IsRecord(field.type) && !guid) continue;
    inside = guid ? field.name + "." : std::string();
    const bool bits = field.type.steps.front().kind == ApiTypeKind::BitField;
    if (bits && !chosen.empty() && chosen.back().field->offset == field.offset &&
        chosen.back().field->size == field.size && !chosen.back().bitNames.empty()) {
      chosen.back().bitNames.push_back(field.name);
      continue;
    }
    chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                                [&](const Leaf& leaf) {
                                  return leaf.field->offset >= field.offset ||
                                         leaf.field->offset + leaf.field->size > field.offset;
                                }),
                 chosen.end());
    chosen.push_back({&field, bits ? std::vector<std::string>{field.name} : std::vector<std::string>{}});
  }
  return chosen;
}

// Alignment up to a multiple of a power of two.
std::size_t AlignUp(std::size_t offset, std::size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

// single: the property of a layout of one field; prefix: what tells apart the properties of
// fields named alike in two structures; nameReserved: reserved fields get properties too (a
// structure of reserved fields alone, whose bytes the caller keeps).
bool Describer::LayOut(const std::vector<Leaf>& leaves, const ApiStructure& structure, const ApiStructure* other,
                       const std::string& single, const std::string& prefix, unsigned pack, bool nameReserved,
                       OutLayout& layout) {
  layout.pack = pack;
  layout.fields.clear();
  const unsigned word = bits_ / 8;
  std::size_t end = 0;
  const auto padding = [&](std::size_t to) {
    if (to > end) layout.fields.push_back({"bytes[" + std::to_string(to - end) + "]", "", "padding"});
    end = to;
  };
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const ApiValue& field = *leaves[i].field;
    OutField out{FieldWordOf(field), "", ""};
    const ApiTypeStep& first = field.type.steps.front();
    if (first.kind == ApiTypeKind::Pointer) {
      const TextKind text = PointedText(field.type);
      out.type = text == TextKind::kAnsi ? "str" : text == TextKind::kWide ? "wstr" : "ptr";
    } else if (other && (first.kind == ApiTypeKind::Signed || first.kind == ApiTypeKind::Unsigned)) {
      // An integer of the word's size at either width (ULONG_PTR, SIZE_T) is a ptr field.
      for (const ApiValue& twin : other->fields)
        if (twin.name == field.name && twin.size != field.size && (twin.size == 8 || field.size == 8) &&
            (twin.size == 4 || field.size == 4))
          out.type = "ptr";
    }
    if (i == 0 && field.offset == 0 && out.type == "u32" && IsSizeFieldName(field.name)) {
      out.type = "size32";
      out.comment = field.name + ": Zelk fills in the structure's size";
    } else if (!nameReserved && (leaves[i].bitNames.empty()
                                     ? IsReserved(field.name)
                                     : std::all_of(leaves[i].bitNames.begin(), leaves[i].bitNames.end(), IsReserved))) {
      out.comment = field.name + ": reserved";
    } else {
      out.value = !single.empty() ? single : Property(field.name, prefix);
    }
    if (!leaves[i].bitNames.empty()) {
      std::string names;
      for (const std::string& name : leaves[i].bitNames) names += (names.empty() ? "" : ", ") + name;
      out.comment = "the bit fields " + names + " in one number";
    } else if (first.kind == ApiTypeKind::Float) {
      out.comment = field.name + ": a floating-point number, as its bits";
    }
    FieldType type;
    std::string reason;
    LayoutFault fault;
    if (!ParseFieldType(out.type, type, reason, fault)) return false;
    const std::size_t at = AlignUp(end, std::min<std::size_t>(FieldAlignment(type, word), pack));
    if (field.offset < at) return false;
    if (field.offset > at) padding(field.offset);
    if (AlignUp(end, std::min<std::size_t>(FieldAlignment(type, word), pack)) != field.offset) return false;
    layout.fields.push_back(out);
    end = field.offset + FieldSize(type, word);
  }
  padding(structure.size);
  if (layout.fields.size() > kMaxStructFields) return false;
  // The layout as the action lays it out must be the header's.
  StructLayout check;
  check.wordBytes = word;
  check.pack = pack;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    LayoutField field;
    field.key = "Field" + std::to_string(i);
    std::string reason;
    LayoutFault fault;
    if (!ParseFieldType(layout.fields[i].type, field.type, reason, fault)) return false;
    check.fields.push_back(field);
  }
  LayoutError error;
  return ComputeLayout(check, error) && !CompareWithHeader(check, structure).differs;
}

bool Describer::Structure(const ApiValue& parameter, const ApiStructure& structure, const std::string& direction) {
  const std::vector<Leaf> leaves = Leaves(structure);
  if (leaves.empty()) return false;
  const std::string tag = structure.header.empty() ? std::string() : structure.name;
  const ApiStructure* other = tag.empty() ? nullptr : api_.Structure(bits_ == 32 ? 64 : 32, tag);
  OutLayout layout;
  // A single field takes the parameter's name: FREEBYTESAVAILABLETOCALLER for its QuadPart.
  const std::string single = leaves.size() == 1 ? Property(parameter.name) : std::string();
  const std::set<std::string> before = properties_;
  const unsigned packed = HeaderPacking(structure);
  bool laidOut = false;
  for (bool nameReserved : {false, true}) {
    for (unsigned pack : {kDefaultPack, packed ? packed : kDefaultPack, 4u, 2u, 1u}) {
      properties_ = before;  // each try names the fields anew
      if ((laidOut = LayOut(leaves, structure, other, single, Stripped(parameter.name), pack, nameReserved, layout)))
        break;
    }
    if (!laidOut) return false;
    const bool anyProperty = std::any_of(layout.fields.begin(), layout.fields.end(),
                                         [](const OutField& field) { return !field.value.empty(); });
    if (anyProperty) break;
  }
  // A structure of its size field alone: there is nothing to write back.
  std::string in = direction;
  if (std::none_of(layout.fields.begin(), layout.fields.end(), [](const OutField& f) { return !f.value.empty(); }))
    in = "in";
  layout.name = LayoutName(parameter, tag);
  layout.comment = (tag.empty() ? parameter.spelling
                                : (structure.isUnion ? "union " : "struct ") + tag + " (" +
                                      api_.StructureName(bits_, tag) + ") of " + structure.header) +
                   ", " + std::to_string(structure.size) + " bytes at " + std::to_string(bits_) + " bits, which " +
                   ParameterText(parameter) + " points at";
  Argument(in + ", " + layout.name + ", STRUCT",
           ParameterText(parameter) + (in == direction ? (direction == "in" ? ""
                                                                            : ": the header does not say whether the "
                                                                              "function reads or writes it, inout does "
                                                                              "both")
                                                       : ": a structure of its size alone, which the function reads"));
  layouts_.push_back(layout);
  return true;
}

void Describer::Result() {
  const ApiValue& result = prototype_.result;
  const std::string& spelling = result.spelling;
  const std::string property = "[" + UpperName(prototype_.name) + "]";
  properties_.insert(UpperName(prototype_.name));
  if (result.type.steps.front().kind == ApiTypeKind::Void) {
    lines_.push_back("; void: the function returns nothing");
    lines_.push_back("Success=any");
    return;
  }
  if (spelling == "WINBOOL" || spelling == "BOOL" || spelling == "BOOLEAN") {
    lines_.push_back("; " + spelling + ": FALSE (0) fails the action");
    lines_.push_back("Success=nonzero");
  } else if (spelling == "HRESULT") {
    lines_.push_back("; HRESULT: a negative result fails the action");
    lines_.push_back("Success=hresult");
  } else if (spelling == "LSTATUS" || spelling == "NTSTATUS" ||
             (spelling == "LONG" && prototype_.name.compare(0, 3, "Reg") == 0)) {
    lines_.push_back("; " + spelling + (spelling == "LONG" ? " (LSTATUS)" : "") +
                     ": an error code, 0 for success: any other fails the action");
    lines_.push_back("Success=zero");
  } else if (result.type.IsPointer()) {
    lines_.push_back("; " + spelling + ": a null result fails the action");
    lines_.push_back("Success=nonzero");
  } else {
    lines_.push_back("; " + spelling +
                     ": the header does not say which results fail (Success=zero for an error "
                     "code, nonzero for a BOOL): any result lets the action succeed");
    lines_.push_back("Success=any");
  }
  const TextKind text = PointedText(result.type);
  const char* type = text == TextKind::kAnsi   ? "STRING"
                     : text == TextKind::kWide ? "WSTRING"
                     : result.type.IsPointer() ? "POINTER"
                                               : "NUMBER";
  lines_.push_back(std::string("Return=") + property + ", " + type);
}

std::string Describer::Text() {
  std::string module = prototype_.dlls.empty() ? std::string() : prototype_.dlls.front();
  Result();
  for (const ApiValue& parameter : prototype_.parameters) Parameter(parameter);
  std::vector<std::string> head = {
      "; " + prototype_.name + " of " + module + ", as " + prototype_.header + " declares it at " +
          std::to_string(bits_) + " bits:",
      "; " + PrototypeText(prototype_),
      "; Name the section after the DLLn export that the package's action runs, and the properties",
      "; in [...] after the package's own.",
      "[DLL0]",
      "Module=" + module,
      "Source=Local",
      "Func=" + prototype_.name};
  if (prototype_.convention == ApiConvention::Cdecl && bits_ == 32) head.push_back("Convention=cdecl");
  if (prototype_.arity == ApiArity::Variadic)
    head.push_back("; it takes more arguments after these: give each of them an ArgN of its own");
  std::string text;
  for (const std::string& line : head) text += line + "\n";
  for (std::size_t i = 0; i < lines_.size(); ++i) text += lines_[i] + "\n";
  for (const OutLayout& layout : layouts_) {
    text += "\n; " + layout.comment + "\n[" + layout.name + "]\n";
    if (layout.pack != kDefaultPack) text += "Pack=" + std::to_string(layout.pack) + "\n";
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
      const OutField& field = layout.fields[i];
      if (!field.comment.empty()) text += "; " + field.comment + "\n";
      text += "Field" + std::to_string(i) + "=" + field.type + (field.value.empty() ? "" : ", " + field.value) + "\n";
    }
  }
  return text;
}

}  // namespace

bool DescribeFunction(const CWindowsApiTable& api, const std::string& function, unsigned bits, std::string& text) {
  const ApiPrototype* prototype = api.Function(bits, function);
  if (!prototype) {
    text = "zelk-check: the Windows headers declare no function " + function + " that a DLL exports at " +
           std::to_string(bits) + " bits";
    std::string similar;
    for (const ApiPrototype* other : api.FunctionsIgnoringCase(bits, function))
      similar += (similar.empty() ? "" : ", ") + other->name;
    if (!similar.empty()) text += " (letter case counts: " + similar + ")";
    if (api.Function(bits == 32 ? 64 : 32, function))
      text += " (they declare it at " + std::to_string(bits == 32 ? 64 : 32) + " bits)";
    text += "\n";
    return false;
  }
  if (prototype->arity == ApiArity::Unprototyped) {
    text = "zelk-check: the Windows headers declare " + function + " without its parameters\n";
    return false;
  }
  if (bits == 32 && prototype->convention != ApiConvention::Stdcall && prototype->convention != ApiConvention::Cdecl) {
    text = "zelk-check: the Windows headers declare " + function +
           " with a calling convention that Zelk does not call at 32 bits (it calls stdcall and cdecl functions)\n";
    return false;
  }
  text = Describer(api, *prototype, bits).Text();
  return true;
}
