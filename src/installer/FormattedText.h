#pragma once
#include <windows.h>
#include <msi.h>

#include <string>

// text formatted by the installer as it formats the value of a set-property action when that
// action runs: [NAME] becomes the property's value now, [\[] a bracket, and so on. The
// installer's answer; formatted is empty when it is not ERROR_SUCCESS.
UINT FormatText(MSIHANDLE session, const std::string& text, std::string& formatted);
