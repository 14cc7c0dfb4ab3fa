#pragma once
// The checks every record file of a table passes before the import looks at
// its row: it reads as a record, names this table, and its row's key is its id.
#include <optional>
#include <string>
#include <string_view>

#include "sync/tree/record_files.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync {

struct CheckedRecord {
  std::optional<Record> record;  // set when every check passed
  std::string warning;           // the sentence for the report otherwise
};

// `path` names the file within the tree in the warnings.
CheckedRecord check_record_file(std::string_view path, std::string_view text, const SyncedTable& table);

// Whether the listed path can be a record file (longer than four characters,
// ending in ".json"); other files are passed over silently.
bool is_record_file_name(std::string_view path);

}  // namespace zelt::sync
