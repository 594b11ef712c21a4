// Writes C assertions of what the Windows API table says of some structures at one width:
// their sizes and alignments, and each field's offset, size, and whether it is a pointer or
// a signed or unsigned number. Compiled by mingw's own gcc for that width against the same
// headers, they hold only where gcc lays the structures out as the table does.
//
//   windows_api_asserts TABLE BITS OUTPUT.c NAME...
#include <cstdio>
#include <fstream>
#include <string>

#include "WindowsApiTable.h"

namespace {

// What gcc tells of a field's type: its class by __builtin_classify_type (1 an integer, 3 an
// enumeration, 4 a _Bool, 5 a pointer), and for a number the sign of the type's -1.
std::string KindAssertion(const std::string& structure, const ApiValue& field) {
  const std::string value = "((" + structure + "*)0)->" + field.name;
  const std::string where = structure + "." + field.name;
  const std::string type = "__builtin_classify_type(" + value + ")";
  const std::string number = "(" + type + " == 1 || " + type + " == 3 || " + type + " == 4) && ";
  switch (field.type.steps.front().kind) {
    case ApiTypeKind::Pointer:
      return "_Static_assert(" + type + " == 5, \"" + where + ": a pointer\");\n";
    case ApiTypeKind::Signed:
      return "_Static_assert(" + number + "(__typeof__(" + value + "))-1 < 0, \"" + where + ": a signed number\");\n";
    case ApiTypeKind::Unsigned:
      return "_Static_assert(" + number + "(__typeof__(" + value + "))-1 > 0, \"" + where +
             ": an unsigned number\");\n";
    default:
      return "";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: windows_api_asserts TABLE BITS OUTPUT.c NAME...\n");
    return 2;
  }
  CWindowsApiTable table;
  std::string error;
  if (!LoadWindowsApiTable(argv[1], table, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const unsigned bits = static_cast<unsigned>(std::stoul(argv[2]));
  std::string text = "#include <stddef.h>\n";
  std::size_t assertions = 0;
  for (int i = 4; i < argc; ++i) {
    const std::string name = argv[i];
    const ApiStructure* structure = table.Structure(bits, name);
    if (!structure) {
      std::fprintf(stderr, "%s: not in the table at %u bits\n", name.c_str(), bits);
      return 1;
    }
    text += "_Static_assert(sizeof(" + name + ") == " + std::to_string(structure->size) + ", \"" + name + ": sizeof " +
            std::to_string(structure->size) + "\");\n";
    text += "_Static_assert(_Alignof(" + name + ") == " + std::to_string(structure->alignment) + ", \"" + name +
            ": alignment " + std::to_string(structure->alignment) + "\");\n";
    assertions += 2;
    for (const ApiValue& field : structure->fields) {
      // offsetof cannot name a bit field.
      if (field.name.empty() || field.type.steps.front().kind == ApiTypeKind::BitField) continue;
      const std::string where = name + "." + field.name;
      text += "_Static_assert(offsetof(" + name + ", " + field.name + ") == " + std::to_string(field.offset) + ", \"" +
              where + ": offset " + std::to_string(field.offset) + "\");\n";
      text += "_Static_assert(sizeof(((" + name + "*)0)->" + field.name + ") == " + std::to_string(field.size) +
              ", \"" + where + ": size " + std::to_string(field.size) + "\");\n";
      const std::string kind = KindAssertion(name, field);
      text += kind;
      assertions += kind.empty() ? 2 : 3;
    }
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
    return 1;
  }
  std::printf("%zu assertions of %d structures at %u bits\n", assertions, argc - 4, bits);
  return 0;
}
