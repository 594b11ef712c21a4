#pragma once
#include <string>

// Gives the file at path exactly these bytes without writing through whatever stands there
// (others can put a link to any of their files under a name in the temporary folder at any
// time): the bytes go into a new file (CREATE_NEW) under a fresh name beside path, which
// then takes path's name. A link planted under path loses the name and its file keeps its
// bytes; a file planted under the fresh name makes that name unusable and another is tried.
// False when no fresh file can be made, written or moved over; none is then left behind.
bool RewriteFile(const char* path, const std::string& bytes);
