/*
 * Reads and writes the chunk rows of one org_id at a time. A file has no row of its own: its time
 * and size are repeated on each of its chunk rows, and the stored state is recovered by grouping
 * those rows by path. Both writes share one delete statement and end with a commit.
 */
#include "workspace/index/index_rows.h"

#include <fmt/format.h>

namespace zelt::workspace {

namespace {

constexpr std::string_view kDeletePath = "DELETE FROM workspace_chunks WHERE org_id = ?1 AND path = ?2";

}  // namespace

std::unordered_map<std::string, StoredFileState> read_stored_index_state(db::Connection& conn,
                                                                         std::string_view org_id) {
  std::unordered_map<std::string, StoredFileState> stored;
  // The rows of a file are written together with the same time and size, so max only picks the
  // value they share.
  conn.for_each(
      "SELECT path, max(file_mtime), max(file_size) FROM workspace_chunks WHERE org_id = ?1 GROUP BY path",
      {db::Value(std::string(org_id))}, [&](db::Statement& row) {
        stored.insert_or_assign(row.text(0), StoredFileState{row.text(1), static_cast<std::uint64_t>(row.integer(2))});
      });
  return stored;
}

void remove_index_paths(db::Connection& conn, std::string_view org_id, const std::vector<std::string>& paths) {
  db::Transaction tx(conn);
  for (const auto& path : paths) conn.run(kDeletePath, {db::Value(std::string(org_id)), db::Value(path)});
  tx.commit();
}

void replace_file_chunks(db::Connection& conn, std::string_view org_id, const IndexCandidate& file,
                         const std::vector<Chunk>& chunks,
                         const std::vector<std::optional<EmbeddingVector>>& embeddings) {
  db::Transaction tx(conn);
  // The old rows must go first, because the new ids are built from the same path and positions and
  // would repeat theirs. This also clears the tail when a file shrinks from, say, five chunks to
  // three.
  conn.run(kDeletePath, {db::Value(std::string(org_id)), db::Value(file.path)});
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // A list of embeddings shorter than the chunks is allowed; a missing entry is treated like a
    // failed one.
    const bool embedded = i < embeddings.size() && embeddings[i].has_value();
    conn.run(
        "INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size, embedding) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        {db::Value(fmt::format("{}|{}|{}", org_id, file.path, i)), db::Value(std::string(org_id)), db::Value(file.path),
         db::Value(static_cast<std::int64_t>(i)), db::Value(chunks[i].heading), db::Value(chunks[i].text),
         db::Value(file.mtime), db::Value(static_cast<std::int64_t>(file.size)),
         embedded ? db::Value(db::Blob{encode_embedding(*embeddings[i])}) : db::Value()});
  }
  tx.commit();
}

}  // namespace zelt::workspace
