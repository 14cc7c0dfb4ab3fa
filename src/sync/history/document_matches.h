#pragma once
// Finding a document by the hash of its content: in this computer's database,
// and among the documents other computers wrote into a space's repository.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::sync {

struct DocumentMatch {
  std::string document_id;
  std::string original_name;              // empty when the record has none
  std::string machine_id;                 // empty for a document of this database
  std::optional<std::string> machine_name;  // from the repository's machines folder

  // {document_id, original_name, machine_id, machine_name}
  Json to_json() const;
};

// The first document with exactly this file hash, of the space when one is
// given. The caller holds the database guard; AppError Database.
std::optional<DocumentMatch> find_local_document_by_hash(db::Connection& conn, std::string_view hash,
                                                         const std::optional<std::string>& space_id);

// Every record of records/kb_documents in the repository whose file_hash equals
// the hash byte for byte, named after the computer that exported it. Never
// fails: what cannot be listed, read or parsed is passed over. Links in the
// repository are not followed.
std::vector<DocumentMatch> match_documents_by_hash(const std::filesystem::path& repository, std::string_view hash);

}  // namespace zelt::sync
