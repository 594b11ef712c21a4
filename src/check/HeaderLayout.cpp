#include "HeaderLayout.h"

#include <algorithm>
#include <set>

#include "ApiParameters.h"

namespace {

// The alignment a field's type asks for: its scalar's size, an array's element's, a pointer's.
unsigned NaturalAlignment(const ApiValue& field) {
  const std::vector<ApiTypeStep>& steps = field.type.steps;
  if (steps.empty()) return 1;
  if (steps.front().kind == ApiTypeKind::BitField) return field.size;
  for (const ApiTypeStep& step : steps) {
    switch (step.kind) {
      case ApiTypeKind::Pointer:
        return field.size;  // a pointer field's size is the word's
      case ApiTypeKind::Array:
        continue;
      case ApiTypeKind::Char:
        return 1;
      case ApiTypeKind::WideChar:
        return 2;
      case ApiTypeKind::Signed:
      case ApiTypeKind::Unsigned:
      case ApiTypeKind::Float:
        return std::min(step.bytes, 8u);
      default:
        return 1;
    }
  }
  return 1;
}

// The structure's field that holds the byte at offset, the smallest one that is no record.
const ApiValue* FieldAt(const ApiStructure& structure, std::size_t offset) {
  const ApiValue* found = nullptr;
  for (const ApiValue& field : structure.fields) {
    if (IsRecord(field.type) || offset < field.offset || offset >= field.offset + field.size) continue;
    if (!found || field.size < found->size) found = &field;
  }
  return found;
}

// A field of the structure that lies whole within [start, end): one that the layout skips.
const ApiValue* FieldWithin(const ApiStructure& structure, std::size_t start, std::size_t end) {
  for (const ApiValue& field : structure.fields)
    if (!IsRecord(field.type) && field.size > 0 && field.offset >= start && field.offset + field.size <= end)
      return &field;
  return nullptr;
}

std::string Described(const ApiValue& field) {
  return field.name + " (" + FieldWordOf(field) + " at " + std::to_string(field.offset) + " .. " +
         std::to_string(field.offset + field.size) + ")";
}

std::string Inside(const ApiStructure& structure, std::size_t offset) {
  const ApiValue* field = FieldAt(structure, offset);
  return field ? "inside " + Described(*field) : "between the structure's fields";
}

}  // namespace

unsigned HeaderPacking(const ApiStructure& structure) {
  unsigned natural = 1;
  for (const ApiValue& field : structure.fields)
    if (!IsRecord(field.type)) natural = std::max(natural, NaturalAlignment(field));
  return structure.alignment < natural ? structure.alignment : 0;
}

LayoutDifference CompareWithHeader(const StructLayout& layout, const ApiStructure& structure) {
  std::set<std::size_t> edges{0, structure.size};
  for (const ApiValue& field : structure.fields) {
    edges.insert(field.offset);
    edges.insert(field.offset + field.size);
  }
  LayoutDifference difference;
  std::size_t previousEnd = 0;
  for (const LayoutField& field : layout.fields) {
    const std::string named = field.key + " (" + FieldTypeName(field.type) + ")";
    const std::size_t end = field.offset + field.size;
    // Fields past the structure's end extend it, as OSVERSIONINFOEXW extends the
    // OSVERSIONINFOW that RtlGetVersion's prototype names, told apart by the size field.
    if (field.offset >= structure.size) break;
    // The gap that alignment leaves before a field holds no field of the structure.
    const ApiValue* skipped = FieldWithin(structure, previousEnd, field.offset);
    previousEnd = end;
    if (skipped)
      difference.reason = named + " starts at " + std::to_string(field.offset) + ", after a gap that holds " +
                          Described(*skipped) + ", which no field of the layout holds";
    else if (!edges.count(field.offset))
      difference.reason = named + " starts at " + std::to_string(field.offset) + ", " + Inside(structure, field.offset);
    else if (end > structure.size)
      difference.reason =
          named + " ends at " + std::to_string(end) + ", past the structure's end at " + std::to_string(structure.size);
    else if (!edges.count(end))
      difference.reason = named + " ends at " + std::to_string(end) + ", " + Inside(structure, end);
    else
      continue;
    difference.differs = true;
    difference.key = field.key;
    return difference;
  }
  if (layout.size < structure.size) {
    difference.differs = true;
    difference.reason =
        "the layout has " + std::to_string(layout.size) + " bytes, the structure " + std::to_string(structure.size);
  }
  return difference;
}
