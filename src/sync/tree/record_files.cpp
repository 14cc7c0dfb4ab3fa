/*
 * Maps records, tombstones, restores, moves and machines to paths in the tree and to JSON text,
 * and reads that text back. The writers add the members in a fixed order, and a record's row is
 * sorted first, so equal content gives equal text. The parsers hand the text to the decoder, which
 * fills the struct; a record takes a detour through RecordShape, because its row has free member
 * names that must be checked before it becomes Json.
 */
#include "sync/tree/record_files.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "sync/tables/file_names.h"

namespace zelt::sync {

namespace {

// Only the id goes through sanitize_file_name; the folder and the table enter the path as given.
std::string tree_path(std::string_view folder, std::string_view table, std::string_view id) {
  return fmt::format("{}/{}/{}.json", folder, table, sanitize_file_name(id));
}

// A missing value is written as null, so the member itself stays in the file.
Json optional_text(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The row with its members in ascending byte order of their names.
Json sorted_row(const Json& row) {
  // The pointers refer to the keys inside `row`, so it must stay unchanged while they are used.
  // Byte order puts capitals first: b, a, Z becomes Z, a, b. Objects nested in the values are
  // copied as they are, not sorted.
  std::vector<const std::string*> names;
  names.reserve(row.size());
  for (auto it = row.begin(); it != row.end(); ++it) names.push_back(&it.key());
  std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  Json out = Json::object();
  for (const auto* name : names) out[*name] = row.at(*name);
  return out;
}

// The reader's view of a record file: `row` kept as a tree to check its shape.
struct RecordShape {
  std::string table;
  std::string id;
  std::optional<std::string> ts;
  std::string machine;
  // Kept as a node so that a name given twice is still visible to check_row.
  json::Node row;
  ZELT_RECORD(RecordShape, ZELT_FIELD(table), ZELT_FIELD(id), ZELT_FIELD(ts), ZELT_FIELD(machine), ZELT_FIELD(row))
};

void check_row(const json::Node& row) {
  if (!row.is_object()) {
    throw json::ParseError(
        fmt::format("invalid type: {}, expected a map", json::describe_found(row)), row.end);
  }
  std::vector<std::string_view> names;
  names.reserve(row.members.size());
  for (const auto& [name, value] : row.members) names.push_back(name);
  std::sort(names.begin(), names.end());
  // Sorting brings equal names together: a, c, b, a becomes a, a, b, c, and the first equal pair
  // gives `a`. If several names repeat, the smallest in byte order is reported.
  auto dup = std::adjacent_find(names.begin(), names.end());
  if (dup != names.end()) {
    // The sorted list holds names only, so the row is searched again for the value whose position
    // the error carries.
    for (const auto& [name, value] : row.members)
      if (name == *dup) throw json::ParseError(fmt::format("duplicate field `{}`", name), value.end);
  }
}

}  // namespace

std::string record_file_path(std::string_view table, std::string_view record_id) {
  return tree_path("records", table, record_id);
}
std::string tombstone_file_path(std::string_view table, std::string_view record_id) {
  return tree_path("tombstones", table, record_id);
}
std::string restore_file_path(std::string_view table, std::string_view record_id) {
  return tree_path("restored", table, record_id);
}
std::string moved_file_path(std::string_view table, std::string_view record_id) {
  return tree_path("moved", table, record_id);
}
std::string tree_machine_file_path(std::string_view machine_id) {
  return fmt::format("machines/{}.json", sanitize_file_name(machine_id));
}

std::string write_record_json(const Record& r) {
  Json out = Json::object();
  out["table"] = r.table;
  out["id"] = r.id;
  out["ts"] = optional_text(r.ts);
  out["machine"] = r.machine;
  // A row that is not an object is written as an empty one, since check_row would refuse anything
  // else on reading.
  out["row"] = r.row.is_object() ? sorted_row(r.row) : Json::object();
  return dump_pretty(out);
}

std::string write_tombstone_json(const Tombstone& t) {
  Json out = Json::object();
  out["table"] = t.table;
  out["id"] = t.id;
  out["deleted_at"] = t.deleted_at;
  out["machine"] = optional_text(t.machine);
  return dump_pretty(out);
}

std::string write_restore_json(const RestoreFile& r) {
  Json out = Json::object();
  out["table"] = r.table;
  out["id"] = r.id;
  out["restored_at"] = r.restored_at;
  out["machine"] = optional_text(r.machine);
  return dump_pretty(out);
}

std::string write_moved_json(const Moved& m) {
  Json out = Json::object();
  out["table"] = m.table;
  out["id"] = m.id;
  out["to_space"] = m.to_space;
  out["space_name"] = m.space_name;
  out["role"] = m.role;
  out["moved_at"] = m.moved_at;
  out["machine"] = optional_text(m.machine);
  return dump_pretty(out);
}

std::string write_machine_json(const MachineFile& m) {
  Json out = Json::object();
  out["app_version"] = m.app_version;
  out["id"] = m.id;
  out["last_export"] = m.last_export;
  out["name"] = m.name;
  return dump_pretty(out);
}

Record parse_record_json(std::string_view text) {
  auto shape = decode::decode_text<RecordShape>(text);
  // This has to run before to_json, while the node still shows repeated names.
  check_row(shape.row);
  return Record{std::move(shape.table), std::move(shape.id), std::move(shape.ts), std::move(shape.machine),
                json::to_json(shape.row)};
}

// These files have fixed members, so the decoder alone is enough; only a record needs the second
// check.
Tombstone parse_tombstone_json(std::string_view text) { return decode::decode_text<Tombstone>(text); }
RestoreFile parse_restore_json(std::string_view text) { return decode::decode_text<RestoreFile>(text); }
Moved parse_moved_json(std::string_view text) { return decode::decode_text<Moved>(text); }
MachineFile parse_machine_json(std::string_view text) { return decode::decode_text<MachineFile>(text); }

}  // namespace zelt::sync
