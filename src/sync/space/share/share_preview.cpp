/*
 * Answers what a share would move by running the real selection and counting its result, instead
 * of estimating with separate queries. preview_machine_share resolves the family, asks for
 * refusals and only then counts, all inside a transaction that it never commits.
 * count_share_preview can also be used alone; it leaves the selected ids in the temporary tables
 * for whoever calls it next.
 */
#include "sync/space/share/share_preview.h"

#include "core/db/named_params.h"
#include "sync/space/share/machine_names.h"
#include "sync/space/share/share_refusals.h"
#include "sync/space/share/share_selection.h"
#include "sync/space/share/share_tables.h"
#include "sync/space/share/stored_aliases.h"

namespace zelt::sync {

namespace {

// A query that yields no value counts as 0.
std::int64_t count_of(db::Connection& conn, std::string_view sql) { return conn.query_int(sql).value_or(0); }

}  // namespace

Json SharePreview::to_json() const {
  Json out = Json::object();
  out["documents"] = documents;
  out["nodes"] = nodes;
  out["statements"] = statements;
  out["cases"] = cases;
  out["subsystems"] = subsystems;
  out["links_removed"] = links_removed;
  out["left_unfiled"] = left_unfiled;
  out["machines"] = machines;
  // Absent values are written as null, so the keys of the object are the same for each preview.
  out["family"] = family ? Json(*family) : Json(nullptr);
  out["family_itself"] = family_itself;
  out["refusal"] = refusal ? Json(*refusal) : Json(nullptr);
  return out;
}

SharePreview family_preview(const ShareFamily& family) {
  SharePreview preview;
  preview.machines = family.names;
  preview.family = family.root_name;
  preview.family_itself = family.family_itself;
  return preview;
}

SharePreview count_share_preview(db::Connection& conn, std::string_view own_space_id, const ShareFamily& family) {
  std::vector<std::string> names;
  // Cases and statements are matched by name rather than by key, so the names gathered from each
  // key and its stored aliases go into one list for the whole family.
  for (const auto& key : family.keys) add_machine_names(names, key, stored_aliases(conn, own_space_id, key));
  // Neither a cutoff nor a target is set, so age excludes no row and only the family's own rows
  // and what hangs on them are picked.
  ShareSelection selection;
  selection.from_space = std::string(own_space_id);
  selection.machine_keys = text_array_json(family.keys);
  selection.machine_names = text_array_json(names);
  select_share_rows(conn, selection);

  auto preview = family_preview(family);
  preview.documents = count_of(conn, "SELECT count(*) FROM temp.share_docs");
  preview.nodes = count_of(conn, "SELECT count(*) FROM temp.share_nodes");
  // A subset of the nodes counted above, not an addition to them.
  preview.statements = count_of(conn,
                                "SELECT count(*) FROM kb_nodes WHERE node_type = 'expert_statement' "
                                "AND id IN (SELECT id FROM temp.share_nodes)");
  preview.cases = count_of(conn, "SELECT count(*) FROM temp.share_cases");
  preview.subsystems = count_of(conn, "SELECT count(*) FROM temp.share_slots");
  // Counts links with exactly one moving end. The move also spares links whose other end is
  // already in the target, a test that needs a target and so is not made here.
  preview.links_removed = count_of(conn,
                                   "SELECT count(*) FROM kb_links WHERE (source_node_id IN "
                                   "(SELECT id FROM temp.share_nodes)) != (target_node_id IN "
                                   "(SELECT id FROM temp.share_nodes))");
  // Uses the same condition as the move's unfiling step; the two must change together for the
  // preview to match the result.
  preview.left_unfiled = count_of(conn,
                                  "SELECT count(*) FROM kb_nodes WHERE spine_slot_id IN "
                                  "(SELECT id FROM temp.share_slots) AND id NOT IN (SELECT id FROM temp.share_nodes)");
  return preview;
}

SharePreview preview_machine_share(db::Connection& conn, std::string_view own_space_id, std::string_view key,
                                   const std::optional<std::string>& to_space) {
  db::Transaction tx(conn);
  const auto family = resolve_share_family(conn, own_space_id, key);
  // The team conflict is asked first and wins over a busy manual, as only one sentence can be
  // shown. Without a chosen space that question is skipped.
  auto refusal = to_space ? find_team_copy_conflict(conn, *to_space, family) : std::nullopt;
  if (!refusal) refusal = check_family_busy(conn, own_space_id, family);
  SharePreview preview;
  if (refusal) {
    // Nothing is selected for a refused share, so the counts keep their zeros while the machine
    // names are still shown.
    preview = family_preview(family);
    preview.refusal = std::move(refusal);
  } else {
    preview = count_share_preview(conn, own_space_id, family);
  }
  reset_share_temp_tables(conn);
  return preview;  // the transaction rolls back: a preview leaves no trace
}

}  // namespace zelt::sync
