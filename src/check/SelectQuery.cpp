/*
 * Joins backquoted columns and table into a SELECT; names go in unescaped, and columns must not be
 * empty.
 */
#include "PackageReader.h"

std::string SelectQuery(const char* table, const std::vector<const char*>& columns) {
  std::string query = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) query += ", ";
    query += '`';
    query += columns[i];
    query += '`';
  }
  query += " FROM `";
  query += table;
  query += '`';
  return query;
}
