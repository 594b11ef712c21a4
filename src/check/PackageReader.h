#pragma once
#include <memory>
#include <string>
#include <vector>

// The little that the checker reads of a package: whole tables as text and the bytes of
// Binary rows. One implementation per platform (libmsi on Linux, msi.dll on Windows); the
// checks above know nothing of either.
class PackageReader {
 public:
  using Row = std::vector<std::string>;

  virtual ~PackageReader() = default;
  // Every row of the named columns of a table, each field as text (integers in decimal, a
  // null field as the empty text). False when the package has no such table.
  virtual bool ReadTable(const char* table, const std::vector<const char*>& columns, std::vector<Row>& rows) = 0;
  // The data of the Binary row of that name; false when there is no such row or its stream
  // cannot be read.
  virtual bool ReadBinary(const std::string& name, std::string& bytes) = 0;
  // The Template of the summary information ("x64;1033", "Intel;1033"): the platform the
  // package is for. False when it cannot be read.
  virtual bool ReadPlatform(std::string& text) = 0;
};

// Opens a package for reading; null, with a message in error, when it cannot be read.
std::unique_ptr<PackageReader> OpenPackage(const std::string& path, std::string& error);

// "SELECT `a`, `b` FROM `table`": only the checker's own fixed names go into it.
std::string SelectQuery(const char* table, const std::vector<const char*>& columns);
