#pragma once
// The five kinds of small JSON files that carry a space's rows in the sync tree:
// a record's current state, its deletion, its restoring, its move into another
// space, and the description of a computer that exported. Written byte-stable
// (two-blank indent, fixed member order per kind, a record's row members in
// ascending byte order, no final line break), so equal content gives equal bytes.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "dispatch/decode.h"

namespace zelt::sync {

struct Record {
  std::string table;
  std::string id;               // the record key
  std::optional<std::string> ts;  // the row's stamp; null when it has none
  std::string machine;          // the writing computer's machine id
  Json row = Json::object();    // column → value (record_values.h)
};

struct Tombstone {
  std::string table;
  std::string id;
  std::string deleted_at;
  std::optional<std::string> machine;
  ZELT_RECORD(Tombstone, ZELT_FIELD(table), ZELT_FIELD(id), ZELT_FIELD(deleted_at), ZELT_FIELD(machine))
};

struct RestoreFile {
  std::string table;
  std::string id;
  std::string restored_at;
  std::optional<std::string> machine;
  ZELT_RECORD(RestoreFile, ZELT_FIELD(table), ZELT_FIELD(id), ZELT_FIELD(restored_at), ZELT_FIELD(machine))
};

// `table` is a synced table or the pseudo-table "machine" (a machine of the
// equipment registry moved as a whole).
struct Moved {
  std::string table;
  std::string id;
  std::string to_space;
  std::string space_name;
  std::string role;
  std::string moved_at;
  std::optional<std::string> machine;
  ZELT_RECORD(Moved, ZELT_FIELD(table), ZELT_FIELD(id), ZELT_FIELD(to_space), ZELT_FIELD(space_name),
              ZELT_FIELD(role), ZELT_FIELD(moved_at), ZELT_FIELD(machine))
};

// machines/<machine id>.json: the exporting computer.
struct MachineFile {
  std::string app_version;
  std::string id;
  std::string last_export;
  std::string name;
  ZELT_RECORD(MachineFile, ZELT_FIELD(app_version), ZELT_FIELD(id), ZELT_FIELD(last_export), ZELT_FIELD(name))
};

// Paths inside the tree; the file part is `sanitize_file_name` of the id.
std::string record_file_path(std::string_view table, std::string_view record_id);
std::string tombstone_file_path(std::string_view table, std::string_view record_id);
std::string restore_file_path(std::string_view table, std::string_view record_id);
std::string moved_file_path(std::string_view table, std::string_view record_id);
std::string tree_machine_file_path(std::string_view machine_id);

// The file bytes (UTF-8 JSON text).
std::string write_record_json(const Record& record);
std::string write_tombstone_json(const Tombstone& tombstone);
std::string write_restore_json(const RestoreFile& restore);
std::string write_moved_json(const Moved& moved);
std::string write_machine_json(const MachineFile& machine);

// Strict readers: the members by name, other members ignored, a member given
// twice, a missing member, a value of the wrong type or text after the object
// refused with json::ParseError (message ending " at line L column C").
// A record's `ts` may be absent or null; its `row` must be an object.
Record parse_record_json(std::string_view text);
Tombstone parse_tombstone_json(std::string_view text);
RestoreFile parse_restore_json(std::string_view text);
Moved parse_moved_json(std::string_view text);
MachineFile parse_machine_json(std::string_view text);

}  // namespace zelt::sync
