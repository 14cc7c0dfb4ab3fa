#include "sync/import/incoming_changes.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/import/file_import.h"
#include "sync/import/import_checks.h"
#include "sync/import/received_tombstones.h"
#include "sync/import/record_plan.h"
#include "sync/import/record_read_ahead.h"
#include "sync/import/row_placement.h"
#include "sync/import/spine_rekey.h"
#include "sync/tables/json_members.h"
#include "sync/tables/record_key.h"
#include "sync/tree/record_files.h"
#include "sync/tree/record_reads.h"
#include "sync/tree/split_files.h"
#include "sync/tree/tree_readers.h"
#include "sync/space/team_spaces.h"
#include "sync/space/workspace_folder.h"

namespace zelt::sync {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSummaryRows = 300;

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
    if (!value || !value->is_string()) continue;
    const auto id = value->get<std::string>();
    // The parent table's name is a compiled constant.
    if (conn.query_int(fmt::format("SELECT count(*) FROM {} WHERE id = ?1", ref.parent), {db::Value(id)})
            .value_or(0) > 0)
      continue;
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
  for (const auto* side : {&local, &base})
    if (*side)
      for (const auto& item : evidence_items(**side)) known.insert(evidence_item_key(item));
  for (const auto& item : evidence_items(row)) {
    if (known.count(evidence_item_key(item))) continue;
    auto by = first_text(item, {"by"});
    if (!by) by = change.by;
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

std::string line_counts(const std::string& rel, std::string_view old_bytes, std::string_view new_bytes) {
  if (!is_text_file_name(rel)) return {};
  auto [added, removed] = count_changed_lines(old_bytes, new_bytes);
  return fmt::format("+{} -{}", added, removed);
}

ChangeRow workspace_row(std::string kind, const std::string& rel, std::string detail,
                        std::optional<std::string> machine) {
  ChangeRow row;
  row.kind = std::move(kind);
  row.group = "files";
  row.table = "workspace";
  row.id = rel;
  row.title = rel;
  row.noun = "file";
  row.detail = std::move(detail);
  row.machine = std::move(machine);
  return row;
}

class Listing {
 public:
  Listing(db::Connection& conn, const SyncTree& tree, const ImportContext& context)
      : conn_(conn), tree_(tree), context_(context), clock_(import_clock(context)) {}

  ChangeList run() {
    const Manifest manifest = read_manifest(tree_);
    fallback_ = manifest.machine.name;
    names_ = read_machine_names(tree_);
    scope_ = list_other_spaces(conn_, context_.space_id);
    for (const auto& table : synced_tables()) list_records(table);
    list_deletions();
    list_workspace();
    sort_change_rows(list_.rows);
    return std::move(list_);
  }

 private:
  void list_records(const SyncedTable& table) {
    if (scope_.team_space && table.chat_table) return;
    const auto files = list_files_under(tree_, fmt::format("records/{}/", table.table));
    if (files.empty()) return;
    RecordPlanner planner(conn_, tree_, context_, table, scope_, no_rekeys_, &rekeys_);
    if (table.table == "spine_slots") note_slot_rekeys(table, files, planner.column_set());
    std::uint64_t folded = 0;
    RecordReadAhead ahead(tree_, files, table);
    for (const auto& path : files) {
      auto change = describe(table, planner.plan(path, ahead.next()));
      if (!change) continue;
      if (is_detail_table(table.table))
        ++folded;
      else
        list_.rows.push_back(std::move(*change));
    }
    if (folded > 0) list_.folded[std::string(table.table)] += folded;
  }

  // The spine-slot ids the import changes before it reads the slots, and the
  // local references that follow them.
  void note_slot_rekeys(const SyncedTable& table, const std::vector<std::string>& files,
                        const std::set<std::string>& columns) {
    for (const auto& rekey : plan_spine_rekeys(conn_, tree_, files, table, scope_, columns)) {
      if (rekey.incoming_wins) {
        rekeys_.replaced_twins.insert(rekey.twin_id);
        rekeys_.local_moves[rekey.twin_id] = rekey.incoming_id;
      } else {
        rekeys_.incoming[rekey.incoming_id] = rekey.twin_id;
        rekeys_.local_moves[rekey.incoming_id] = rekey.twin_id;
      }
    }
  }

  // The change a planned record makes; none when it makes none.
  std::optional<ChangeRow> describe(const SyncedTable& table, const RecordPlan& plan) {
    if (plan.step != RecordStep::Decided) return std::nullopt;
    const Record& record = plan.record;
    const MergeDecision& decision = plan.decision;
    ChangeRow change;
    std::optional<Json> base;
    if (decision.outcome == MergeOutcome::Insert) {
      if (!parents_present(conn_, tree_, table.table, record.row)) {
        ++list_.left_out;
        return std::nullopt;
      }
      change.kind = "A";
    } else if (decision.merge) {
      const bool incoming_wins = decision.outcome == MergeOutcome::TakeIncoming;
      const char* newer = incoming_wins ? "theirs" : "yours";
      base = read_record_file(context_.base_reader, table, record.id);
      auto merged = merge_row_fields(table, base, *plan.local, record.row, incoming_wins);
      if (!merged) {
        change.kind = "C";
        change.detail = fmt::format("changed on both; {} is newer", newer);
      } else if (merged->conflicts.empty()) {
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
      return std::nullopt;
    }
    change.group = std::string(change_group_of_table(table.table));
    change.table = std::string(table.table);
    change.id = record.id;
    change.title = derive_record_title(record.row);
    change.noun = std::string(noun_of_table(table.table));
    auto name = names_.find(record.machine);
    change.machine = name != names_.end() ? name->second : fallback_;
    change.by = change.kind == "A" ? first_text(record.row, {"added_by", "changed_by"})
                                   : first_text(record.row, {"changed_by", "added_by"});
    if (table.table == "investigations") {
      if (!base) base = read_record_file(context_.base_reader, table, record.id);
      count_findings(change, record.row, plan.local, base);
    }
    return change;
  }

  void list_deletions() {
    std::vector<std::string> files;
    try {
      files = list_files_under(tree_, "tombstones");
    } catch (const AppError&) {
      return;
    }
    for (const auto& path : files) {
      auto plan = plan_received_tombstone(conn_, clock_, tree_, scope_, path);
      if (plan.step != TombstoneStep::Applies) continue;
      const SyncedTable& table = *plan.table;
      if (is_detail_table(table.table)) {
        list_.folded[std::string(table.table)] += 1;
        continue;
      }
      ChangeRow change;
      change.kind = "R";
      change.group = std::string(change_group_of_table(table.table));
      change.table = std::string(table.table);
      change.id = plan.tombstone.id;
      change.title = derive_record_title(*plan.local);
      change.noun = std::string(noun_of_table(table.table));
      change.machine = machine_label(plan.tombstone.machine, &names_, fallback_);
      list_.rows.push_back(std::move(change));
    }
  }

  void list_workspace() {
    const auto folder = workspace_folder(context_.data_dir, context_.space_id);
    if (!folder) return;  // no workspace here for the import to bring files into
    const fs::path& root = *folder;
    const std::string key = workspace_seen_key(conn_, context_.space_id);
    std::set<std::string> present;
    for (const auto& name : collapse_part_names(list_files_under(tree_.root(), "workspace"))) {
      auto plan = plan_workspace_file(conn_, tree_.root(), root, key, name);
      if (plan.safe_path) present.insert(plan.rel);
      switch (plan.step) {
        case WorkspaceFileStep::Unsafe:
        case WorkspaceFileStep::Unchanged:
          break;
        case WorkspaceFileStep::Add:
          list_.rows.push_back(workspace_row("A", plan.rel, {}, fallback_));
          break;
        case WorkspaceFileStep::Update:
          list_.rows.push_back(
              workspace_row("U", plan.rel, line_counts(plan.rel, plan.local_bytes, plan.incoming), fallback_));
          break;
        case WorkspaceFileStep::KeepBoth: {
          auto lines = line_counts(plan.rel, plan.local_bytes, plan.incoming);
          auto detail = lines.empty() ? std::string("changed on both; both are kept")
                                      : fmt::format("changed on both; both are kept, {}", lines);
          list_.rows.push_back(workspace_row("C", plan.rel, std::move(detail), fallback_));
          break;
        }
      }
    }
    if (!context_.repository) return;
    conn_.for_each("SELECT record_id, ts FROM sync_seen WHERE table_name = ?1", {db::Value(key)},
                   [&](db::Statement& s) {
                     auto path = s.text(0);
                     if (present.count(path) || !workspace_file_left(root, path, s.text(1))) return;
                     list_.rows.push_back(workspace_row("R", path, {}, std::nullopt));
                   });
  }

  db::Connection& conn_;
  const SyncTree& tree_;
  const ImportContext& context_;
  const platform::Clock& clock_;
  std::string fallback_;
  MachineNames names_;
  SpaceScope scope_;
  SlotRekeys rekeys_;
  const std::unordered_map<std::string, std::string> no_rekeys_;
  ChangeList list_;
};

bool is_case_or_document(const ChangeRow& row) { return row.table == "investigations" || row.table == "kb_documents"; }

}  // namespace

ChangeList list_pending_repository_changes(db::Connection& conn, const SyncTree& tree, const ImportContext& context) {
  return Listing(conn, tree, context).run();
}

void summarize_changes(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                       ImportReport& report) {
  auto list = list_pending_repository_changes(conn, tree, context);
  std::map<std::string, Count> knowledge_by;
  for (const auto& row : list.rows)
    if (row.table == "kb_nodes" && row.kind == "A" && row.by) knowledge_by[*row.by] += 1;
  std::stable_partition(list.rows.begin(), list.rows.end(), is_case_or_document);
  if (list.rows.size() > kSummaryRows) list.rows.resize(kSummaryRows);
  report.rows = std::move(list.rows);
  report.knowledge_by = std::move(knowledge_by);
}

std::string evidence_item_key(const Json& item) {
  if (const Json* uid = find_member(item, "uid"); uid && uid->is_string()) return "u:" + uid->get<std::string>();
  if (const Json* at = find_member(item, "at"); at && at->is_string()) return "t:" + at->get<std::string>();
  return "x:" + json_text_or_empty(item, "text");
}

}  // namespace zelt::sync
