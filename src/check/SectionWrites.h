#pragma once
#include <string>
#include <vector>

#include "Description.h"

// The properties that the call section writes back after its call, as the action reads its
// entries: the Return property, those of out and inout arguments (for a STRUCT, the property
// fields of its layout) and the LastError property. An action of the installation script
// writes none of them, whatever the section says.
std::vector<std::string> PropertiesWrittenBy(const Description& ini, const std::string& section);
