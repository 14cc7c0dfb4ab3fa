/*
 * Runs one full-text statement joined to the chunk table by rowid, which supplies the space
 * filter, path and heading, while the snippet comes from the full-text table.
 */
#include "workspace/index/chunk_word_search.h"

#include <algorithm>
#include <limits>

namespace zelt::workspace {

std::vector<WordHit> search_workspace_fts(db::Connection& conn, std::string_view match, std::string_view org_id,
                                          std::uint64_t pool) {
  // SQLite takes signed 64-bit integers and reads a negative LIMIT as no limit, so a larger pool
  // is capped before the cast.
  const auto limit = static_cast<std::int64_t>(
      std::min<std::uint64_t>(pool, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  std::vector<WordHit> hits;
  conn.for_each(
      "SELECT c.id, c.path, c.heading, snippet(workspace_chunks_fts, 1, '', '', ' ... ', 24)\n"
      "FROM workspace_chunks_fts JOIN workspace_chunks c ON c.rowid = workspace_chunks_fts.rowid\n"
      "WHERE workspace_chunks_fts MATCH ?1 AND c.org_id = ?2 ORDER BY rank LIMIT ?3",
      {db::Value(match), db::Value(org_id), db::Value(limit)}, [&](db::Statement& row) {
        hits.push_back(WordHit{row.text(0), row.text(1), row.text(2), row.text(3)});
      });
  return hits;
}

}  // namespace zelt::workspace
