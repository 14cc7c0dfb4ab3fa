/*
 * Scans the schema text by its layout instead of parsing SQL. Each table heading is located, the
 * text between its opening parenthesis and the closing line is cut out, and parse_body turns that
 * slice into columns line by line.
 */
#include "seed/schema_text.h"

#include <algorithm>
#include <cctype>

namespace zelt {

namespace {

constexpr std::string_view kCreateTable = "CREATE TABLE IF NOT EXISTS ";
// The line break is part of the match, so a ");" further along a line does not end the body.
constexpr std::string_view kBodyEnd = "\n);";

std::string_view trim(std::string_view s) {
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool is_table_constraint(std::string_view line) {
  // Stopping at "(" as well makes "UNIQUE(a, b)" yield UNIQUE, while a column named check_state
  // yields CHECK_STATE and stays a column.
  auto end = line.find_first_of(" \t(");
  std::string word = upper(line.substr(0, end));
  return word == "PRIMARY" || word == "UNIQUE" || word == "FOREIGN" || word == "CHECK" || word == "CONSTRAINT";
}

std::vector<SchemaColumn> parse_body(std::string_view body) {
  std::vector<SchemaColumn> out;
  while (!body.empty()) {
    auto nl = body.find('\n');
    std::string_view line = body.substr(0, nl);
    body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);

    // The comment goes first because the comma stands before it: `"order" INTEGER, -- rank`
    // becomes `"order" INTEGER`. The name then loses its quotes, but the definition keeps them for
    // use in SQL.
    if (auto comment = line.find("--"); comment != std::string_view::npos) line = line.substr(0, comment);
    line = trim(line);
    while (!line.empty() && line.back() == ',') line.remove_suffix(1);
    line = trim(line);
    if (line.empty() || is_table_constraint(line)) continue;

    std::string_view name = line.substr(0, line.find_first_of(" \t"));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    out.push_back({std::string(name), std::string(line)});
  }
  return out;
}

}  // namespace

std::vector<SchemaTable> parse_schema_tables(std::string_view text) {
  std::vector<SchemaTable> out;
  std::size_t pos = 0;
  while ((pos = text.find(kCreateTable, pos)) != std::string_view::npos) {
    std::size_t name_start = pos + kCreateTable.size();
    std::size_t paren = text.find('(', name_start);
    if (paren == std::string_view::npos) break;
    std::size_t body_end = text.find(kBodyEnd, paren + 1);
    // A statement without its closing line ends the scan; the tables read so far are still
    // returned.
    if (body_end == std::string_view::npos) break;
    out.push_back({std::string(trim(text.substr(name_start, paren - name_start))),
                   parse_body(text.substr(paren + 1, body_end - paren - 1))});
    pos = body_end + kBodyEnd.size();
  }
  return out;
}

}  // namespace zelt
