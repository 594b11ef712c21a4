#include "run/LedgerPipe.h"

#include <algorithm>
#include <cstdlib>

#include "run/SamePath.h"

// A parent that is gone reads nothing: the run goes on without it.
void LedgerPipeWriter::Write(char kind, const std::string& text) {
  const std::string line = kind + text + "\n";
  DWORD written = 0;
  WriteFile(pipe_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void LedgerPipeReader::Feed(const char* bytes, std::size_t count) {
  pending_.append(bytes, count);
  std::size_t start = 0;
  for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
    Line(pending_.substr(start, end - start));
  pending_.erase(0, start);
}

void LedgerPipeReader::Line(const std::string& line) {
  if (line.size() < 2) return;
  const std::string text = line.substr(1);
  auto same = [&text](const std::string& file) { return SamePath(file, text); };
  switch (line[0]) {
    case '+':
      if (std::none_of(files_.begin(), files_.end(), same)) files_.push_back(text);
      break;
    case '-':
      files_.erase(std::remove_if(files_.begin(), files_.end(), same), files_.end());
      break;
    case '=': {
      char* end = nullptr;
      const long answer = std::strtol(text.c_str(), &end, 10);
      if (*end == '\0') {
        answered_ = true;
        answer_ = static_cast<int>(answer);
      }
      break;
    }
    default:
      break;
  }
}
