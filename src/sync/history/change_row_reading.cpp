/*
 * Turns parsed JSON into change rows, all or nothing: one required member missing or one known
 * member of the wrong type gives no row at all. Members it doesn't know are ignored.
 */
#include "sync/history/change_row_reading.h"

namespace zelt::sync {

namespace {

// An empty text passes; on failure `out` keeps its value.
bool read_text(const Json& row, const char* name, std::string& out) {
  auto it = row.find(name);
  if (it == row.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Missing and null are both absent; any other value must be a text.
bool read_optional_text(const Json& row, const char* name, std::optional<std::string>& out) {
  auto it = row.find(name);
  if (it == row.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

// The JSON library stores a parsed 5 as unsigned but one set from a signed int as signed, so both
// forms are tested; -1 and 5.0 are refused.
bool is_unsigned_integer(const Json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

// An empty object gives an empty map, while a single bad count, as in {"a": 2, "b": -1}, refuses
// the whole object.
std::optional<std::map<std::string, Count>> read_findings_by(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  std::map<std::string, Count> out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!is_unsigned_integer(*it)) return std::nullopt;
    out[it.key()] = it->get<Count>();
  }
  return out;
}

std::optional<ChangeRow> read_change_row(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  ChangeRow row;
  if (!read_text(value, "kind", row.kind) || !read_text(value, "group", row.group) ||
      !read_text(value, "table", row.table) || !read_text(value, "id", row.id) ||
      !read_text(value, "title", row.title) || !read_text(value, "noun", row.noun) ||
      !read_text(value, "detail", row.detail))
    return std::nullopt;
  if (!read_optional_text(value, "machine", row.machine) || !read_optional_text(value, "by", row.by))
    return std::nullopt;
  // Unlike the optional texts, a null is refused here and for findings_by; only a missing member
  // leaves the field as ChangeRow sets it.
  if (auto it = value.find("findings_added"); it != value.end()) {
    if (!is_unsigned_integer(*it)) return std::nullopt;
    row.findings_added = it->get<Count>();
  }
  if (auto it = value.find("findings_by"); it != value.end()) {
    auto findings = read_findings_by(*it);
    if (!findings) return std::nullopt;
    row.findings_by = std::move(*findings);
  }
  return row;
}

}  // namespace zelt::sync
