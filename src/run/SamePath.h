#pragma once
#include <algorithm>
#include <cctype>
#include <string>

// Whether two paths name the same file as Windows compares names: letter case does not count.
inline bool SamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
