/*
 * Reads from the database which document hashes a space has and how many rows of each kind. Both
 * functions build the answer aside and assign it at the end, so a throwing query leaves the
 * caller's value alone.
 */
#include "git_sync/stages/local_contents.h"

namespace zelt::git_sync {

namespace {

std::uint64_t count_of(db::Connection& conn, std::string_view sql, std::string_view space_id) {
  return static_cast<std::uint64_t>(conn.query_int(sql, {db::Value(space_id)}).value_or(0));
}

}  // namespace

void list_local_document_hashes(db::Connection& conn, std::string_view space_id, std::vector<std::string>& hashes) {
  std::vector<std::string> found;
  conn.for_each("SELECT file_hash FROM kb_documents WHERE org_id = ?1 AND file_hash IS NOT NULL AND file_hash != ''",
                {db::Value(space_id)}, [&](db::Statement& row) { found.push_back(row.text(0)); });
  hashes = std::move(found);
}

void count_local_contents(db::Connection& conn, std::string_view space_id, ContentSummary& local) {
  ContentSummary counted;
  counted.documents = count_of(conn, "SELECT count(*) FROM kb_documents WHERE org_id = ?1", space_id);
  // Rows without a space count too unless the id is a team's: with 3 nodes of its own and 2
  // without a space, a personal space gets 5 and a team 3.
  counted.nodes = count_of(conn,
                           "SELECT count(*) FROM kb_nodes WHERE (org_id = ?1 OR (org_id IS NULL AND NOT EXISTS "
                           "(SELECT 1 FROM organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team')))",
                           space_id);
  counted.cases = count_of(conn, "SELECT count(*) FROM investigations WHERE org_id = ?1", space_id);
  local = std::move(counted);
}

}  // namespace zelt::git_sync
