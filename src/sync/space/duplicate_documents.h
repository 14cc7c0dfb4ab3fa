#pragma once
// The same file stored twice in a space: documents that share a file hash, in
// groups the user is asked to merge. The sync status counts the same groups.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::sync {

struct DuplicateDocument {
  std::string id;
  std::string original_name;
  std::string created_at;
  std::optional<std::string> equipment_key;
  std::int64_t nodes = 0;
  std::int64_t case_refs = 0;
  std::int64_t reviews = 0;
  Json to_json() const;
};

struct DuplicateGroup {
  std::string file_hash;
  std::string name;  // the oldest document's original name
  std::vector<DuplicateDocument> docs;  // oldest first
  Json to_json() const;
};

// Hashes that two or more of the space's documents carry (null and empty
// hashes left out), ordered by their oldest document, under the caller's
// guard. Any failing statement fails the whole list (AppError Database).
std::vector<DuplicateGroup> list_duplicate_groups(db::Connection& conn, std::string_view space_id);

}  // namespace zelt::sync
