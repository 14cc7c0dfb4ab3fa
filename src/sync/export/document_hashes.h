#pragma once
// The SHA-256 of manuals that have none yet, refreshed before an export. The
// hashing runs without the database guard; only the two database steps take it,
// through the runner.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/db/connection.h"
#include "sync/space/database_runner.h"

namespace zelt::sync {

struct StoredDocument {
  std::string id;
  std::string file_path;
};

// The space's manuals without a file hash. AppError Database.
std::vector<StoredDocument> list_unhashed_documents(db::Connection& conn, std::string_view space_id);

// Stores each (document id, hash) where no hash is stored yet; a hash another
// writer stored meanwhile is never overwritten. Gives the number of rows
// changed. AppError Database on the first failing statement.
std::uint64_t store_document_hashes(db::Connection& conn, const std::vector<std::pair<std::string, std::string>>& hashes);

// Hashes the file of each unhashed manual of the space (its stored path, else
// the documents folder under the stored path's last name) and stores the
// hashes; a file that cannot be read gives no hash. Gives the number stored.
std::uint64_t hash_unhashed_documents(DatabaseRunner& runner, const std::filesystem::path& data_dir,
                                      std::string_view space_id);

}  // namespace zelt::sync
