#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Dice.h"

// Layout sections for STRUCT arguments of generated descriptions: well-formed ones whose
// calls must succeed, and broken ones of every kind the layout reader knows (types, N at and
// past its bounds, Pack, values in and out of range, property references, the limits).

// The properties that layouts read, with their values: for well-formed layouts one per field
// kind, with a value that fits it (write-backs of that kind keep it fitting), and a few that
// broken layouts read and overwrite. The test sets them first.
const std::vector<std::pair<std::string, std::string>>& KeptLayoutProperties();

struct WellFormedLayout {
  std::string section;    // "[NAME]\r\n" and its entries
  std::size_t size = 0;   // the structure's bytes at this program's width
  std::string direction;  // in, out or inout
};
// A layout whose every field and value is good, named name.
WellFormedLayout MakeWellFormedLayout(Dice& dice, const std::string& name);

// The value of a STRUCT argument entry: mostly one of the names that RandomLayoutSection is
// given, now and then a missing, reserved or empty one.
std::string RandomLayoutName(Dice& dice);
// The names RandomLayoutName picks among that are sections the description should hold.
const std::vector<std::string>& GeneratedLayoutNames();
// A layout section named name, good or broken.
std::string RandomLayoutSection(Dice& dice, const std::string& name);
