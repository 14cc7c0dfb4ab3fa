#pragma once
// The rows of the workspace index in `workspace_chunks`: what is stored per
// file, and the two writes, each one transaction, so a search sees a file
// wholly old or wholly new. The full-text table follows through its triggers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/db/connection.h"
#include "core/embedding_vector.h"
#include "workspace/index/index_candidates.h"
#include "workspace/index/markdown_chunks.h"

namespace zelt::workspace {

struct StoredFileState {
  std::string mtime;
  std::uint64_t size = 0;
};

// Index path → what its rows say of the file when it was indexed. A file
// without chunks has no rows and so no entry.
std::unordered_map<std::string, StoredFileState> read_stored_index_state(db::Connection& conn, std::string_view org_id);

// Deletes the rows of these index paths.
void remove_index_paths(db::Connection& conn, std::string_view org_id, const std::vector<std::string>& paths);

// Replaces the file's rows by one row per chunk ("{org}|{path}|{i}"); a chunk
// whose embedding failed is stored without one.
void replace_file_chunks(db::Connection& conn, std::string_view org_id, const IndexCandidate& file,
                         const std::vector<Chunk>& chunks,
                         const std::vector<std::optional<EmbeddingVector>>& embeddings);

}  // namespace zelt::workspace
