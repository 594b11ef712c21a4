/*
 * Reads files and Binary rows whole, parses their exports and keeps the results for the life of
 * the object. Both lookups go through Read, each with its own map, so a row and a file of the same
 * name stay apart.
 */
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

const ModuleFiles::Module* ModuleFiles::FromFolder(const std::string& path) {
  if (moduleDir_.empty()) return nullptr;
  const std::size_t slash = path.find_last_of("\\/:");
  // "C:\dir\a.dll" gives "a.dll"; a path without a separator is used whole.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return &Read(files_, moduleDir_ + "/" + name, false);
}
