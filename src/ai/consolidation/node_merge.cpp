/*
 * Merges a duplicate knowledge node into a canonical one within a single transaction. Both nodes
 * are read and checked first, and a refusal returns before anything is written. Links, case
 * references, children and successors then pass to the canonical node, which also takes over the
 * duplicate's names. The duplicate's row stays, archived and pointing at the node that replaced
 * it.
 */
#include "ai/consolidation/node_merge.h"

#include <vector>

#include "core/db/column_reads.h"
#include "ai/consolidation/node_aliases.h"
#include "core/db/savepoint.h"
#include "core/error.h"
#include "sync/import/deletion_marks.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kCanonical = "SELECT title, aliases FROM kb_nodes WHERE id = ?1 AND status != 'archived'";
constexpr std::string_view kDuplicate =
    "SELECT title, aliases, verified_by_user FROM kb_nodes\n"
    "WHERE id = ?1 AND status != 'archived' AND merged_into IS NULL";

// Case references of the duplicate whose case does not reference the canonical
// node yet: the ones that move.
constexpr std::string_view kMovingCaseRefs =
    "SELECT investigation_id FROM investigation_links d WHERE d.entity_type = 'kb_node' AND d.entity_id = ?2 "
    "AND NOT EXISTS (SELECT 1 FROM investigation_links c WHERE c.investigation_id = d.investigation_id "
    "AND c.entity_type = 'kb_node' AND c.entity_id = ?1)";
constexpr std::string_view kCopyCaseRef =
    "INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role) "
    "SELECT investigation_id, entity_type, ?1, link_role FROM investigation_links "
    "WHERE investigation_id = ?3 AND entity_type = 'kb_node' AND entity_id = ?2";
constexpr std::string_view kDropCaseRef =
    "DELETE FROM investigation_links WHERE investigation_id = ?3 AND entity_type = 'kb_node' AND entity_id = ?2";

struct NodeNames {
  std::string title;
  std::string aliases;
  bool verified_by_user = false;
};

// The flag must be true only for a query that selects a third column, as kDuplicate does;
// kCanonical has just two.
std::optional<NodeNames> read_node(db::Connection& conn, std::string_view sql, std::string_view id, bool verified) {
  auto row = conn.prepare_cached(sql);
  row.bind(1, db::Value(id));
  if (!row.step()) return std::nullopt;
  NodeNames names{row.required_text(0), row.required_text(1)};
  if (verified) names.verified_by_user = db::required_integer(row, 2) != 0;
  return names;
}

NodeMergeOutcome refused(std::string reason) { return NodeMergeOutcome{false, std::move(reason)}; }

// The key of a case reference is all four columns in the sync, so changing
// its node in place would leave no deletion of the old key behind: the
// reference is copied and the old row deleted, which records that deletion.
// The copies' Recently-deleted rows are removed again: nothing was deleted to
// the user. A failure undoes the whole move and is not the merge's.
void move_case_references(db::Connection& conn, std::string_view canonical_id, std::string_view duplicate_id) {
  try {
    db::Savepoint move(conn, "move_case_references");
    const std::int64_t mark = sync::deleted_records_mark(conn);
    std::vector<std::string> cases;
    {
      // The cases are read to the end and the statement is closed before the loop below changes
      // the table it reads from.
      auto moving = conn.prepare_cached(kMovingCaseRefs);
      moving.bind(1, db::Value(canonical_id));
      moving.bind(2, db::Value(duplicate_id));
      while (moving.step()) cases.push_back(moving.required_text(0));
    }
    // A case that refers to the duplicate in two roles is listed twice. The first pass copies and
    // deletes both rows, and the second finds nothing left to do.
    for (const auto& case_id : cases) {
      const std::vector<db::Value> params{db::Value(canonical_id), db::Value(duplicate_id), db::Value(case_id)};
      conn.run(kCopyCaseRef, params);
      conn.run(kDropCaseRef, params);
    }
    sync::restore_deleted_records_mark(conn, mark);
    // Without this release, leaving the block through an error undoes the copies and deletions
    // together, while the surrounding merge goes on.
    move.release();
  } catch (const AppError&) {
  }
}

}  // namespace

Json NodeMergeOutcome::to_json() const {
  Json out = Json::object();
  out["merged"] = merged;
  out["reason"] = reason ? Json(*reason) : Json(nullptr);
  return out;
}

// To be asked before merge_kb_nodes, which takes the two ids to be different. It needs no
// database.
std::optional<NodeMergeOutcome> refuse_same_node(std::string_view canonical_id, std::string_view duplicate_id) {
  if (canonical_id == duplicate_id) return refused("same node");
  return std::nullopt;
}

NodeMergeOutcome merge_kb_nodes(db::Connection& conn, std::string_view canonical_id, std::string_view duplicate_id) {
  db::Transaction tx(conn);
  const auto canonical = read_node(conn, kCanonical, canonical_id, false);
  const auto duplicate = read_node(conn, kDuplicate, duplicate_id, true);
  if (!canonical) return refused("canonical missing");
  if (!duplicate) return refused("duplicate missing or already merged");
  // A node the user has confirmed is not archived in favour of another.
  if (duplicate->verified_by_user) return refused("duplicate is user-verified");

  const std::vector<db::Value> both{db::Value(canonical_id), db::Value(duplicate_id)};
  const std::vector<db::Value> dup{db::Value(duplicate_id)};
  // A link that would repeat one the canonical node already has is skipped here and stays on the
  // duplicate.
  conn.run("UPDATE OR IGNORE kb_links SET source_node_id = ?1 WHERE source_node_id = ?2", both);
  conn.run("UPDATE OR IGNORE kb_links SET target_node_id = ?1 WHERE target_node_id = ?2", both);
  // Removes the links skipped above, so it has to follow both updates; run earlier, it would
  // delete links that should move.
  conn.run("DELETE FROM kb_links WHERE source_node_id = ?1 OR target_node_id = ?1", dup);
  // A link between the two nodes has become a link from the canonical node to itself by now.
  conn.run("DELETE FROM kb_links WHERE source_node_id = target_node_id");
  conn.run("DELETE FROM kb_embeddings WHERE node_id = ?1", dup);
  move_case_references(conn, canonical_id, duplicate_id);
  conn.run("UPDATE kb_nodes SET parent_id = ?1 WHERE parent_id = ?2", both);
  conn.run("UPDATE kb_nodes SET supersedes_id = ?1 WHERE supersedes_id = ?2", both);

  // The canonical node's own aliases come first, then the duplicate's title, then its aliases.
  // With title "Pump" and alias "Pump unit", a duplicate "PUMP" with alias "Feed pump" gives
  // ["Pump unit","Feed pump"], as its title differs only in case.
  std::vector<std::string> aliases = parse_alias_list(canonical->aliases);
  push_alias(canonical->title, aliases, duplicate->title);
  for (const auto& alias : parse_alias_list(duplicate->aliases)) push_alias(canonical->title, aliases, alias);
  conn.run("UPDATE kb_nodes SET aliases = ?1, updated_at = datetime('now') WHERE id = ?2",
           {db::Value(alias_list_json(aliases)), db::Value(canonical_id)});
  // Setting both columns also makes a second merge of the same duplicate end in a refusal, because
  // kDuplicate no longer finds it.
  conn.run(
      "UPDATE kb_nodes SET status = 'archived', merged_into = ?1, updated_at = datetime('now')\n"
      "WHERE id = ?2",
      both);
  tx.commit();
  return NodeMergeOutcome{true, std::nullopt};
}

}  // namespace zelt::ai
