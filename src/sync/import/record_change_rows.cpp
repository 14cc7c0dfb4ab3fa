/*
 * Turns the import's planned records into rows describing what would change, without writing to
 * the database. For each plan, `note` asks `describe` for a row, then either adds it to the list
 * or, for detail tables, only raises a count per table. The kind is "A" for a new record, "U" for
 * an update or clean merge and "C" for a conflict. Machine names are read from the tree once, at
 * construction, and serve all later calls.
 */
#include "sync/import/record_change_rows.h"

#include <set>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/import/import_checks.h"
#include "sync/tables/json_members.h"
#include "sync/tables/record_key.h"
#include "sync/tree/record_files.h"
#include "sync/tree/record_reads.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

// One link from a child table: `member` of a row in `table` holds the id of a row in `parent`. A
// table may appear several times, and then each of its links must hold.
struct ParentReference {
  std::string_view table;
  std::string_view member;
  std::string_view parent;
};

// A new record of these tables is listed only when its parent is here or arrives with it.
constexpr ParentReference kParentReferences[] = {
    {"kb_nodes", "document_id", "kb_documents"},
    {"pending_kb_links", "document_id", "kb_documents"},
    {"kb_links", "source_node_id", "kb_nodes"},
    {"kb_links", "target_node_id", "kb_nodes"},
    {"kb_embeddings", "node_id", "kb_nodes"},
    {"kb_reviews", "node_id", "kb_nodes"},
    {"chat_messages", "session_id", "chat_sessions"},
    {"chat_attachments", "session_id", "chat_sessions"},
    {"chat_session_summaries", "session_id", "chat_sessions"},
    {"investigation_links", "investigation_id", "investigations"},
};

using MachineNames = std::map<std::string, std::string>;

// Machine ids to names from the tree's machines/ files; files that do not read
// as an object with a text "id" and "name" are passed over.
MachineNames read_machine_names(const SyncTree& tree) {
  MachineNames names;
  std::vector<std::string> files;
  try {
    // If the listing fails the map stays empty, and each change shows the manifest's machine name
    // instead.
    files = list_files_under(tree, "machines");
  } catch (const AppError&) {
    return names;
  }
  for (const auto& path : files) {
    try {
      const Json file = Json::parse(read_text_under(tree, path));
      const Json* id = find_member(file, "id");
      const Json* name = find_member(file, "name");
      if (id && name && id->is_string() && name->is_string()) names[id->get<std::string>()] = name->get<std::string>();
    } catch (const std::exception&) {
    }
  }
  return names;
}

bool tree_holds(const SyncTree& tree, const std::string& rel) {
  try {
    // Reading the file serves as the existence test, so any read error counts as not held.
    read_text_under(tree, rel);
    return true;
  } catch (const AppError&) {
    return false;
  }
}

bool parents_present(db::Connection& conn, const SyncTree& tree, std::string_view table, const Json& row) {
  for (const auto& ref : kParentReferences) {
    if (ref.table != table) continue;
    const Json* value = find_member(row, std::string(ref.member));
    // A missing or non-text reference asks for no parent, so a node without a document passes.
    if (!value || !value->is_string()) continue;
    const auto id = value->get<std::string>();
    // The parent table's name is a compiled constant.
    if (conn.query_int(fmt::format("SELECT count(*) FROM {} WHERE id = ?1", ref.parent), {db::Value(id)})
            .value_or(0) > 0)
      continue;
    // The database is asked first and the tree second. A link whose source node is here but whose
    // target is in neither place gives false, since one missing parent is enough.
    if (!tree_holds(tree, record_file_path(ref.parent, id))) return false;
  }
  return true;
}

std::optional<std::string> first_text(const Json& row, std::initializer_list<const char*> members) {
  for (const char* member : members) {
    const Json* value = find_member(row, member);
    if (value && value->is_string() && !value->get<std::string>().empty()) return value->get<std::string>();
  }
  return std::nullopt;
}

// The items of a case's evidence, a JSON text holding an array.
std::vector<Json> evidence_items(const Json& row) {
  const Json* evidence = find_member(row, "evidence");
  if (!evidence) return {};
  Json items;
  // Accepts both the JSON text and an array already parsed; text that does not parse, or a value
  // that is no array, counts as no evidence.
  if (evidence->is_string()) {
    try {
      items = Json::parse(evidence->get<std::string>());
    } catch (const std::exception&) {
      return {};
    }
  } else {
    items = *evidence;
  }
  if (!items.is_array()) return {};
  return std::vector<Json>(items.begin(), items.end());
}

// New findings of an incoming case row: items whose keys neither the local row
// nor the base version holds, counted per author.
void count_findings(ChangeRow& change, const Json& row, const std::optional<Json>& local,
                    const std::optional<Json>& base) {
  std::set<std::string> known;
  // The base counts as known too, so a finding removed here since the last common version is not
  // reported as new. With local items a and b, base a and c, and incoming b, c and d, only d is
  // counted.
  for (const auto* side : {&local, &base})
    if (*side)
      for (const auto& item : evidence_items(**side)) known.insert(evidence_item_key(item));
  for (const auto& item : evidence_items(row)) {
    if (known.count(evidence_item_key(item))) continue;
    auto by = first_text(item, {"by"});
    // Falls back to the author of the whole change, so `change.by` must be set before this is
    // called.
    if (!by) by = change.by;
    // A finding with no author at all is left out of both counts, which keeps findings_added equal
    // to the sum of findings_by.
    if (!by) continue;
    change.findings_by[*by] += 1;
    change.findings_added += 1;
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

RecordChangeRows::RecordChangeRows(const SyncTree& tree, const ImportContext& context)
    : tree_(tree), context_(context), fallback_(read_manifest(tree).machine.name), names_(read_machine_names(tree)) {}

void RecordChangeRows::note(db::Connection& conn, const SyncedTable& table, const RecordPlan& plan) {
  auto change = describe(conn, table, plan);
  if (!change) return;
  if (is_detail_table(table.table))
    changes_.folded[std::string(table.table)] += 1;
  else
    changes_.rows.push_back(std::move(*change));
}

// The change a planned record makes; none when it makes none.
std::optional<ChangeRow> RecordChangeRows::describe(db::Connection& conn, const SyncedTable& table,
                                                  const RecordPlan& plan) {
  // Plans that ended before a merge decision carry nothing to describe.
  if (plan.step != RecordStep::Decided) return std::nullopt;
  const Record& record = plan.record;
  const MergeDecision& decision = plan.decision;
  ChangeRow change;
  std::optional<Json> base;
  if (decision.outcome == MergeOutcome::Insert) {
    // A new record lacking a parent gets no row and is only counted as left out.
    if (!parents_present(conn, tree_, table.table, record.row)) {
      ++changes_.left_out;
      return std::nullopt;
    }
    change.kind = "A";
  } else if (decision.merge) {
    const bool incoming_wins = decision.outcome == MergeOutcome::TakeIncoming;
    const char* newer = incoming_wins ? "theirs" : "yours";
    // The base version lets the merge tell which side changed a field; without it, a difference
    // alone does not show that.
    base = read_record_file(context_.base_reader, table, record.id);
    auto merged = merge_row_fields(table, base, *plan.local, record.row, incoming_wins);
    // No field merge was possible, so the detail can say which side is newer but cannot name the
    // fields.
    if (!merged) {
      change.kind = "C";
      change.detail = fmt::format("changed on both; {} is newer", newer);
    } else if (merged->conflicts.empty()) {
      // Both sides changed, but no field in two ways, so this is an update rather than a conflict.
      change.kind = "U";
      change.detail = "changed on both, different fields: merged";
    } else {
      change.kind = "C";
      change.detail = fmt::format("changed on both: {}; {} is newer", joined(merged->conflicts), newer);
    }
  } else if (decision.outcome == MergeOutcome::TakeIncoming) {
    change.kind = "U";
    change.detail = joined(list_changed_fields(table.local_only_columns, record.row, *plan.local));
  } else {
    // The local row stands without a merge, so there is nothing to show.
    return std::nullopt;
  }
  change.group = std::string(change_group_of_table(table.table));
  change.table = std::string(table.table);
  change.id = record.id;
  change.title = derive_record_title(record.row);
  change.noun = std::string(noun_of_table(table.table));
  auto name = names_.find(record.machine);
  change.machine = name != names_.end() ? name->second : fallback_;
  // A new record is credited first to whoever added it, a changed one to whoever changed it last;
  // the other member is used when the first is absent or empty.
  change.by = change.kind == "A" ? first_text(record.row, {"added_by", "changed_by"})
                                 : first_text(record.row, {"changed_by", "added_by"});
  if (table.table == "investigations") {
    // The merge branch may have read the base already; a plain insert or update has not.
    if (!base) base = read_record_file(context_.base_reader, table, record.id);
    count_findings(change, record.row, plan.local, base);
  }
  return change;
}

// Identifies a finding by its uid, else its time, else its text. The prefix keeps the kinds apart:
// a uid "7" gives "u:7" and a text "7" gives "x:7", so they never match. Changing this order or
// the prefixes changes which findings count as new.
std::string evidence_item_key(const Json& item) {
  if (const Json* uid = find_member(item, "uid"); uid && uid->is_string()) return "u:" + uid->get<std::string>();
  if (const Json* at = find_member(item, "at"); at && at->is_string()) return "t:" + at->get<std::string>();
  return "x:" + json_text_or_empty(item, "text");
}

}  // namespace zelt::sync
