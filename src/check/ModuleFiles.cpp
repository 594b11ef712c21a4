#include "ModuleFiles.h"

#include <cstdio>

#include "PackageReader.h"
#include "image/ImageBytes.h"

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char chunk[16384];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
  // A count of 0 ends the loop at the end of the file and on an error alike; this tells them
  // apart, and must run before the file is closed.
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

const ModuleFiles::Module& ModuleFiles::Read(std::map<std::string, Module>& cache, const std::string& key,
                                             bool fromPackage) {
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  // The entry is made before reading, so a failure is remembered too and not tried again.
  Module& module = cache[key];
  module.found = fromPackage ? reader_ && reader_->ReadBinary(key, module.bytes) : ReadWholeFile(key, module.bytes);
  if (module.found) {
    PeFileBytes image(reinterpret_cast<const unsigned char*>(module.bytes.data()), module.bytes.size());
    module.status = ReadPeExports(image, module.table);
  }
  return module;
}

const ModuleFiles::Module& ModuleFiles::FromBinary(const std::string& row) { return Read(binaries_, row, true); }

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const ModuleFiles::Module* ModuleFiles::FromFolder(const std::string& path) {
  if (moduleDir_.empty()) return nullptr;
  return &Read(files_, moduleDir_ + "/" + FileNameOf(path), false);
}

const ModuleFiles::Module* ModuleFiles::FromSystem(const std::string& path) {
  if (!system_) return nullptr;
  std::string name = FileNameOf(path);
  // The system matches names without regard to case; Wine's files are in lower case.
  const Module& asGiven = Read(files_, system_->path + "/" + name, false);
  if (asGiven.found) return &asGiven;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return &Read(files_, system_->path + "/" + name, false);
}

bool NamesSystemFolder(const std::string& module) {
  const std::string name = FileNameOf(module);
  if (name.size() == module.size()) return true;
  std::string folder = module.substr(0, module.size() - name.size() - 1);
  for (char& ch : folder)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  for (const char* system : {"system32", "syswow64", "sysnative"}) {
    const std::string tail = system;
    if (folder.size() >= tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  }
  return false;
}
