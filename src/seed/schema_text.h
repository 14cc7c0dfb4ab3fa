#pragma once
// Reads the tables and column lines out of the schema text, in the layout the
// text keeps: "CREATE TABLE IF NOT EXISTS <name> (", one column per line, and a
// closing line ");".
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

struct SchemaColumn {
  std::string name;        // first word, double quotes removed
  std::string definition;  // the whole line, trimmed, without comment and trailing comma
};

struct SchemaTable {
  std::string name;
  std::vector<SchemaColumn> columns;  // table constraints (PRIMARY KEY, UNIQUE, ...) left out
};

std::vector<SchemaTable> parse_schema_tables(std::string_view text);

}  // namespace zelt
