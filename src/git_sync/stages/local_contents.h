#pragma once
// This computer's side of the comparison before a space's first sync: what
// the space holds here, and the content hashes of its documents.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"

namespace zelt::git_sync {

// What one side of a first sync holds.
struct ContentSummary {
  std::uint64_t documents = 0;
  std::uint64_t nodes = 0;
  std::uint64_t cases = 0;
  std::vector<std::string> machines;
  std::uint64_t shared_documents = 0;
  bool operator==(const ContentSummary&) const = default;
};

// The space's non-empty document hashes, in the order the query gives them,
// in place of what `hashes` held. The caller holds the database guard.
void list_local_document_hashes(db::Connection& conn, std::string_view space_id, std::vector<std::string>& hashes);

// The space's documents, knowledge nodes (for the personal space also those
// without a space) and cases, no machines and no shared documents, in place of
// what `local` held; a failing query throws and leaves `local` as it was.
void count_local_contents(db::Connection& conn, std::string_view space_id, ContentSummary& local);

}  // namespace zelt::git_sync
