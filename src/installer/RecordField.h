#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

// A record's field as text, whole however long it is; empty when it is null or cannot be read.
std::string RecordFieldText(MSIHANDLE record, UINT field);
