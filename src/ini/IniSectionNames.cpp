#include "ini/IniSectionNames.h"

#include <algorithm>

#include "ini/IniNameOrder.h"

namespace {

// Up to this many names are compared one by one: most tables parsed are one section's block.
constexpr std::size_t kNamesWithoutSlots = 8;
constexpr std::size_t kFirstSlotCount = 32;

}  // namespace

void IniSectionNames::Clear() {
  spellings_.clear();
  names_.clear();
  slots_.clear();
  nameOrder_.clear();
}

std::uint32_t IniSectionNames::Lookup(std::string_view name, std::uint32_t hash) const {
  const IniCodePage& page = *codePage_;
  auto same = [&](std::uint32_t number) {
    const Name& stored = names_[number];
    // Names of the same characters have the same byte length (a pair never folds to a single byte).
    return stored.hash == hash && stored.length == name.size() && CompareIniNames(page, Spelling(stored), name) == 0;
  };
  if (slots_.empty()) {
    for (std::uint32_t number = 0; number < names_.size(); ++number)
      if (same(number)) return number;
    return kNone;
  }
  // The slot count is 32 doubled some number of times, so the mask wraps a probe around the table.
  // The loop ends because at least half the slots stay empty.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.number == kNone) return kNone;
    if (slot.hash == hash && same(slot.number)) return slot.number;
  }
}

// Does not check for duplicates or for room: the number must be new to the table and a slot must
// be free.
void IniSectionNames::Insert(std::uint32_t hash, std::uint32_t number) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].number != kNone) i = (i + 1) & mask;
  slots_[i] = Slot{hash, number};
}

// At most half the slots are in use, so that probes stay short.
void IniSectionNames::Grow() {
  // An empty table doubles to 0, so the first growth takes 32 slots. Numbers stay as they are;
  // only their slots change.
  slots_.assign(std::max(kFirstSlotCount, slots_.size() * 2), Slot{0, kNone});
  for (std::uint32_t number = 0; number < names_.size(); ++number) Insert(names_[number].hash, number);
}

std::uint32_t IniSectionNames::Add(std::string_view name) {
  const std::uint32_t hash = IniNameHash(*codePage_, name);
  const std::uint32_t found = Lookup(name, hash);
  if (found != kNone) return found;

  const std::uint32_t number = static_cast<std::uint32_t>(names_.size());
  names_.push_back(Name{static_cast<std::uint32_t>(spellings_.size()), static_cast<std::uint32_t>(name.size()), hash});
  spellings_.append(name).push_back('\0');
  // Empties the order so that its size differs from the name count, which makes the next list sort
  // again.
  nameOrder_.clear();
  if (slots_.empty() && names_.size() <= kNamesWithoutSlots) return number;
  // The ninth name makes the 32 slots, and the seventeenth (34 > 32) makes 64. Grow places the new
  // name too, as it is already in names_, so Insert must not follow it.
  if (slots_.empty() || names_.size() * 2 > slots_.size()) {
    Grow();
  } else {
    Insert(hash, number);
  }
  return number;
}

std::uint32_t IniSectionNames::Find(std::string_view name) const { return Lookup(name, IniNameHash(*codePage_, name)); }

void IniSectionNames::AppendInNameOrder(std::vector<const char*>& list) const {
  if (nameOrder_.size() != names_.size()) {
    // Order keys first; only names with equal keys compare their text. Names are distinct.
    struct Keyed {
      IniOrderKey order;
      std::uint32_t number;
    };
    const IniCodePage& page = *codePage_;
    std::vector<Keyed> keyed;
    keyed.reserve(names_.size());
    for (std::uint32_t number = 0; number < names_.size(); ++number)
      keyed.push_back(Keyed{IniNameOrderKey(page, Spelling(names_[number])), number});
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
      if (a.order != b.order) return a.order < b.order;
      return CompareIniNames(page, Spelling(names_[a.number]), Spelling(names_[b.number])) < 0;
    });
    nameOrder_.clear();
    nameOrder_.reserve(keyed.size());
    for (const Keyed& k : keyed) nameOrder_.push_back(k.number);
  }
  list.reserve(list.size() + nameOrder_.size());
  // Pointers are made from offsets only here, since appending a spelling may move the buffer.
  for (std::uint32_t number : nameOrder_) list.push_back(spellings_.data() + names_[number].offset);
}
