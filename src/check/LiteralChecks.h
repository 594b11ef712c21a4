#pragma once
#include <string>

#include "CheckContext.h"

// How the module reads the value of an entry, where an author's reading differs.

// A Return or argument entry that the grammar refuses because a value holds an apostrophe
// or a comma (the value ends there): reported, with what to write instead. listCommas: the
// commas of the entry's pattern (1 for Return, 2 for an argument). False: not that mistake.
bool ReportPunctuation(CheckContext& c, const std::string& section, const std::string& key, const std::string& entry,
                       int listCommas);
// A STRING or WSTRING in-value that is no property reference is a literal whose first and
// last characters are dropped: one that has no delimiters loses two of its own.
void CheckTextLiteral(CheckContext& c, const std::string& section, const std::string& key, const std::string& value);
// A blank at either end of Func is part of the name, which no export has.
void CheckFuncBlanks(CheckContext& c, const std::string& section, const std::string& func);
// True when the name begins or ends with a blank or tab.
bool HasEdgeBlank(const std::string& name);
