#pragma once
// A literal reading of the INI rules, for comparison with the module's tables: every
// delimiter match is checked by walking its string from the first byte, every line end is
// searched anew, and the tables are std::maps under a comparator that folds character by
// character. The code page comes from the reading's own tables (IniReferenceCodePage.h),
// never from the module's. Quadratic on purpose; use it on small texts only.
#include <cstdint>
#include <map>
#include <string>

#include "ini/IniReferenceCodePage.h"

class IniReferenceReader {
 public:
  // Reads under the code page of that number (0: no lead bytes).
  explicit IniReferenceReader(unsigned codePage)
      : page_(&IniReferenceCodePage::Get(codePage)), sections_(Less{page_}) {}

  struct Less {
    const IniReferenceCodePage* page;
    // The next character of name from position i, as one folded value.
    unsigned Next(const std::string& name, std::size_t& i) const {
      unsigned byte = static_cast<unsigned char>(name[i++]);
      if (page->IsLeadByte(static_cast<unsigned char>(byte)) && i < name.size()) {
        unsigned pair = (byte << 8) | static_cast<unsigned char>(name[i++]);
        return page->FoldDoubleByte(static_cast<std::uint16_t>(pair));
      }
      return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
    }
    bool operator()(const std::string& a, const std::string& b) const {
      std::size_t i = 0, j = 0;
      while (i < a.size() && j < b.size()) {
        unsigned left = Next(a, i), right = Next(b, j);
        if (left != right) return left < right;
      }
      return i == a.size() && j < b.size();
    }
  };
  using Keys = std::map<std::string, std::string, Less>;
  using Sections = std::map<std::string, Keys, Less>;

  void Parse(std::string text) {
    sections_.clear();
    if (text.empty()) return;
    if (text.back() != '\n') text += '\n';
    Keys* current = nullptr;
    std::size_t position = 0;
    while (position < text.size()) {
      std::size_t end = Find(text, "\r\n", position);
      std::size_t terminator = 2;
      if (end == std::string::npos) {
        end = Find(text, "\n", position);
        terminator = 1;
      }
      if (end == std::string::npos) break;
      std::string line = Trim(text.substr(position, end - position));
      position = end + terminator;
      if (!line.empty() && line[0] == ';') continue;
      if (!line.empty() && line[0] == '[') {
        std::size_t close = Find(line, "]", 0);
        if (close != std::string::npos) {
          std::string name = line.substr(1, close - 1);
          current = name.size() > 259 ? nullptr : &Open(name);
          continue;
        }
      }
      std::size_t equals = Find(line, "=", 0);
      if (equals == std::string::npos || !current) continue;
      std::string key = Trim(line.substr(0, equals));
      auto found = current->find(key);
      if (found != current->end())
        found->second = line.substr(equals + 1);
      else
        current->emplace(key, line.substr(equals + 1));
    }
  }

  const Sections& SectionTable() const { return sections_; }

  // The same answers as IniTable::GetString, built the long way.
  bool GetString(const std::string& section, const char* key, const std::string& defaultText, std::string& output,
                 std::int32_t size) const {
    output.clear();
    auto found = sections_.find(section);
    if (found == sections_.end()) {
      output = Bounded(defaultText, size);
      return false;
    }
    if (key) {
      auto entry = found->second.find(key);
      output = Bounded(entry == found->second.end() ? std::string() : entry->second, size);
      return true;
    }
    std::string list;
    for (const auto& entry : found->second) list += entry.first + '\0';
    list += '\0';
    if (found->second.empty()) {
      output.assign(size >= 2 ? 2 : (size == 1 ? 1 : 0), '\0');
      return true;
    }
    for (std::size_t i = 0; i < list.size() && static_cast<std::int32_t>(output.size()) < size; ++i) {
      output += list[i];
      if (list[i] == '\0' && i > 0 && list[i - 1] == '\0') break;
    }
    return true;
  }

 private:
  bool IsTrailByte(const std::string& s, std::size_t p) const {
    for (std::size_t i = 0; i < p;) {
      if (page_->IsLeadByte(static_cast<unsigned char>(s[i]))) {
        if (i + 1 == p) return true;
        i += 2;
      } else {
        ++i;
      }
    }
    return false;
  }
  std::size_t Find(const std::string& s, const char* pattern, std::size_t from) const {
    for (std::size_t p = s.find(pattern, from); p != std::string::npos; p = s.find(pattern, p + 1))
      if (!IsTrailByte(s, p)) return p;
    return std::string::npos;
  }
  static std::string Trim(const std::string& s) {
    const char* blanks = "\n\t ";
    std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
  }
  static std::string Bounded(const std::string& s, std::int32_t size) {
    if (size <= 0) return std::string();
    return s.substr(0, static_cast<std::size_t>(size) - 1) + '\0';
  }
  Keys& Open(const std::string& name) {
    auto found = sections_.find(name);
    if (found != sections_.end()) {
      found->second.clear();
      return found->second;
    }
    return sections_.emplace(name, Keys(Less{page_})).first->second;
  }

  const IniReferenceCodePage* page_;
  Sections sections_;
};
