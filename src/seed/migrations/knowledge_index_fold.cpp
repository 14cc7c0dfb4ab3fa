/*
 * Merges the texts of duplicate knowledge index rows into one row and deletes the rest. The keys
 * of all duplicate groups are collected first; then each group's rows are read, merged in memory
 * by fold_index_texts and written back by fold_group. Because the keys are gathered beforehand,
 * the grouping query is not being stepped while its table changes.
 */
#include "seed/migrations/knowledge_index_fold.h"

#include <fmt/format.h>

#include "core/utf8_text.h"

namespace zelt::migrations {

namespace {

struct IndexRow {
  std::string id;
  IndexTexts texts;
};

// GROUP BY puts NULLs into one group, so the keys stay database values and group_rows compares
// them with IS, which matches NULL where = would not.
struct GroupKey {
  db::Value org_id, equipment_key, index_key;
};

std::vector<GroupKey> duplicate_groups(db::Connection& conn) {
  std::vector<GroupKey> out;
  conn.for_each(
      "SELECT org_id, equipment_key, index_key FROM knowledge_indexes "
      "GROUP BY org_id, equipment_key, index_key HAVING count(*) > 1",
      {}, [&](db::Statement& s) { out.push_back({s.value(0), s.value(1), s.value(2)}); });
  return out;
}

// Newest first: the first row is the one kept.
std::vector<IndexRow> group_rows(db::Connection& conn, const GroupKey& key) {
  std::vector<IndexRow> out;
  // The rowid settles equal times, so the choice of the kept row does not depend on the query
  // plan.
  conn.for_each(
      "SELECT id, content_md, coalesce(pending_additions_md, '') FROM knowledge_indexes "
      "WHERE org_id IS ?1 AND equipment_key IS ?2 AND index_key IS ?3 "
      "ORDER BY updated_at DESC, rowid DESC",
      {key.org_id, key.equipment_key, key.index_key},
      [&](db::Statement& s) { out.push_back({s.text(0), {s.text(1), s.text(2)}}); });
  return out;
}

// Needs at least one row, since the first is read unconditionally. The count is returned only
// after the commit, so a group that is rolled back adds nothing to the caller's total.
std::int64_t fold_group(db::Connection& conn, const std::vector<IndexRow>& rows) {
  std::vector<IndexTexts> others;
  for (std::size_t i = 1; i < rows.size(); ++i) others.push_back(rows[i].texts);
  const auto folded = fold_index_texts(rows.front().texts, others);

  db::Transaction tx(conn);
  // The version goes up by one however many rows are folded in.
  conn.run(
      "UPDATE knowledge_indexes SET content_md = ?1, pending_additions_md = ?2, version = version + 1, "
      "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?3",
      {folded.content_md, folded.pending_additions_md, rows.front().id});
  std::int64_t deleted = 0;
  for (std::size_t i = 1; i < rows.size(); ++i)
    deleted += conn.run("DELETE FROM knowledge_indexes WHERE id = ?1", {rows[i].id});
  tx.commit();
  return deleted;
}

}  // namespace

IndexTexts fold_index_texts(IndexTexts kept, const std::vector<IndexTexts>& others) {
  for (const auto& other : others) {
    const auto content = trim_white_space(other.content_md);
    // The search runs over the text as grown so far: kept "A" with others "B", "B" and "C" gives
    // "A", "B", "C" with blank lines between, the second "B" being found already.
    if (!content.empty() && kept.content_md.find(content) == std::string::npos)
      kept.content_md = fmt::format("{}\n\n{}", trim_end_white_space(kept.content_md), content);
    const auto pending = trim_white_space(other.pending_additions_md);
    if (!pending.empty()) {
      if (trim_white_space(kept.pending_additions_md).empty())
        kept.pending_additions_md = other.pending_additions_md;
      else
        kept.pending_additions_md = fmt::format("{}\n\n{}", trim_end_white_space(kept.pending_additions_md), pending);
    }
  }
  return kept;
}

void fold_duplicate_knowledge_indexes(MigrationRun& run) {
  std::int64_t deleted = 0;
  // Rows folded by groups that committed before a failure are still reported.
  run.held("Migration knowledge_indexes dedupe: {}", [&](db::Connection& conn) {
    for (const auto& key : duplicate_groups(conn)) {
      const auto rows = group_rows(conn, key);
      if (rows.size() > 1) deleted += fold_group(conn, rows);
    }
  });
  if (deleted > 0) run.info(fmt::format("Migration knowledge_indexes: folded {} duplicate rows", deleted));
}

}  // namespace zelt::migrations
