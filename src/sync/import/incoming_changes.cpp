/*
 * Lists what an import of the tree would change, by turning plans for records, tombstones and
 * workspace files into change rows. Listing walks the tree and gathers them all in the one
 * ChangeList held by RecordChangeRows. list_pending_repository_changes plans everything, while
 * list_incoming_deletions_and_files adds only deletions and files to rows the caller already has.
 * summarize_changes then sorts and shortens a finished list for the report.
 */
#include "sync/import/incoming_changes.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/import/file_import.h"
#include "sync/import/import_checks.h"
#include "sync/import/record_change_rows.h"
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

std::string line_counts(const std::string& rel, std::string_view old_bytes, std::string_view new_bytes) {
  // Other files get an empty detail, which the kept-both case below tests for. Three lines added
  // and one removed give "+3 -1".
  if (!is_text_file_name(rel)) return {};
  auto [added, removed] = count_changed_lines(old_bytes, new_bytes);
  return fmt::format("+{} -{}", added, removed);
}

// The path serves as both id and title. The kinds passed in are A for added, U for updated, C for
// changed on both sides and R for removed.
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

// Keeps references to the connection, tree, context and rows, so these must outlive it. list_ is
// the list inside rows_, so rows pushed here directly land in the list the caller reads from
// there.
class Listing {
 public:
  Listing(db::Connection& conn, const SyncTree& tree, const ImportContext& context, RecordChangeRows& rows)
      : conn_(conn),
        tree_(tree),
        context_(context),
        clock_(import_clock(context)),
        rows_(rows),
        list_(rows.changes()),
        scope_(list_other_spaces(conn, context.space_id)) {}

  void list_all_records() {
    // The order of the tables matters: slot rekeys are noted when spine_slots is reached, so they
    // are there for that table's planner and the later ones, not for earlier ones.
    for (const auto& table : synced_tables()) list_records(table);
  }

  void list_deletions_and_files() {
    list_deletions();
    list_workspace();
  }

 private:
  void list_records(const SyncedTable& table) {
    if (scope_.team_space && table.chat_table) return;
    const auto files = list_files_under(tree_, fmt::format("records/{}/", table.table));
    if (files.empty()) return;
    RecordPlanner planner(conn_, tree_, context_, table, scope_, no_rekeys_, &rekeys_);
    // The planner comes first because its column set is needed here. It was given the address of
    // rekeys_, so the entries noted now are in place before its first plan.
    if (table.table == "spine_slots") note_slot_rekeys(table, files, planner.column_set());
    RecordReadAhead ahead(tree_, files, table);
    // next() takes no path, so it must be called exactly once per file, in the order of the list
    // given to the read-ahead.
    for (const auto& path : files) rows_.note(conn_, table, planner.plan(path, ahead.next()));
  }

  // The spine-slot ids the import changes before it reads the slots, and the
  // local references that follow them.
  void note_slot_rekeys(const SyncedTable& table, const std::vector<std::string>& files,
                        const std::set<std::string>& columns) {
    // Take incoming slot a and its local twin b. If the incoming one wins, b is marked as replaced
    // and local references move from b to a. Otherwise the incoming a is mapped to b, and local
    // references to a move to b.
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

  void list_deletions() {
    std::vector<std::string> files;
    try {
      files = list_files_under(tree_, "tombstones");
    } catch (const AppError&) {
      // When the tombstones cannot be listed, no deletion is shown, but the workspace files are
      // still listed.
      return;
    }
    for (const auto& path : files) {
      auto plan = plan_received_tombstone(conn_, clock_, tree_, scope_, path);
      // The table and the local row are dereferenced below without a test, which relies on the
      // plan being one that applies.
      if (plan.step != TombstoneStep::Applies) continue;
      const SyncedTable& table = *plan.table;
      if (is_detail_table(table.table)) {
        // Deletions in detail tables are only counted: ten of them add 10 to the table's folded
        // count and no row.
        list_.folded[std::string(table.table)] += 1;
        continue;
      }
      ChangeRow change;
      change.kind = "R";
      change.group = std::string(change_group_of_table(table.table));
      change.table = std::string(table.table);
      change.id = plan.tombstone.id;
      // The title is taken from the row still standing here, so the listing has to come before the
      // deletion is carried out.
      change.title = derive_record_title(*plan.local);
      change.noun = std::string(noun_of_table(table.table));
      change.machine = machine_label(plan.tombstone.machine, &rows_.machine_names(), rows_.fallback_machine());
      list_.rows.push_back(std::move(change));
    }
  }

  void list_workspace() {
    const auto folder = workspace_folder(context_.data_dir, context_.space_id);
    if (!folder) return;  // no workspace here for the import to bring files into
    const fs::path& root = *folder;
    const std::string key = workspace_seen_key(conn_, context_.space_id);
    std::set<std::string> present;
    // A file stored in several parts is planned once, under its whole name.
    for (const auto& name : collapse_part_names(list_files_under(tree_.root(), "workspace"))) {
      auto plan = plan_workspace_file(conn_, tree_.root(), root, key, name);
      // A safe name counts as present whatever its step, even Unsafe because no plain file stands
      // there; otherwise the loop over sync_seen could list it as removed.
      if (plan.safe_path) present.insert(plan.rel);
      switch (plan.step) {
        case WorkspaceFileStep::Unsafe:
        case WorkspaceFileStep::Unchanged:
          break;
        case WorkspaceFileStep::Add:
          list_.rows.push_back(workspace_row("A", plan.rel, {}, rows_.fallback_machine()));
          break;
        case WorkspaceFileStep::Update:
          list_.rows.push_back(
              workspace_row("U", plan.rel, line_counts(plan.rel, plan.local_bytes, plan.incoming), rows_.fallback_machine()));
          break;
        case WorkspaceFileStep::KeepBoth: {
          auto lines = line_counts(plan.rel, plan.local_bytes, plan.incoming);
          auto detail = lines.empty() ? std::string("changed on both; both are kept")
                                      : fmt::format("changed on both; both are kept, {}", lines);
          list_.rows.push_back(workspace_row("C", plan.rel, std::move(detail), rows_.fallback_machine()));
          break;
        }
      }
    }
    // Absence from a bundle does not mean a file was deleted, so removals are listed for a
    // repository only.
    if (!context_.repository) return;
    conn_.for_each("SELECT record_id, ts FROM sync_seen WHERE table_name = ?1", {db::Value(key)},
                   [&](db::Statement& s) {
                     auto path = s.text(0);
                     // Three things make a removal: the last sync recorded the path, the tree no
                     // longer holds it, and the local file still matches the stamp. A file edited
                     // here since then is not listed.
                     if (present.count(path) || !workspace_file_left(root, path, s.text(1))) return;
                     list_.rows.push_back(workspace_row("R", path, {}, std::nullopt));
                   });
  }

  db::Connection& conn_;
  const SyncTree& tree_;
  const ImportContext& context_;
  const platform::Clock& clock_;
  RecordChangeRows& rows_;
  ChangeList& list_;
  SpaceScope scope_;
  SlotRekeys rekeys_;
  const std::unordered_map<std::string, std::string> no_rekeys_;
};

// These rows go to the front of the summary, so the cut to kSummaryRows reaches them last.
bool is_case_or_document(const ChangeRow& row) { return row.table == "investigations" || row.table == "kb_documents"; }

}  // namespace

ChangeList list_pending_repository_changes(db::Connection& conn, const SyncTree& tree, const ImportContext& context) {
  RecordChangeRows rows(tree, context);
  Listing listing(conn, tree, context, rows);
  listing.list_all_records();
  listing.list_deletions_and_files();
  sort_change_rows(rows.changes().rows);
  // The list belongs to the local rows object, so it is moved out; listing still refers to it and
  // must not be used afterwards.
  return std::move(rows.changes());
}

// Compares the tree with what stands here at the time of the call. It has to run before the files
// are brought in, since a file already copied has the same bytes and would no longer show.
void list_incoming_deletions_and_files(db::Connection& conn, const SyncTree& tree, const ImportContext& context,
                                       RecordChangeRows& rows) {
  Listing(conn, tree, context, rows).list_deletions_and_files();
}

void summarize_changes(ChangeList list, ImportReport& report) {
  sort_change_rows(list.rows);
  std::map<std::string, Count> knowledge_by;
  // Counted over the whole list, before the cut: 500 knowledge nodes added by one person give a
  // count of 500, though at most 300 rows are kept.
  for (const auto& row : list.rows)
    if (row.table == "kb_nodes" && row.kind == "A" && row.by) knowledge_by[*row.by] += 1;
  // The stable partition keeps the sorted order within both groups, so sorting has to come first
  // and cutting last.
  std::stable_partition(list.rows.begin(), list.rows.end(), is_case_or_document);
  if (list.rows.size() > kSummaryRows) list.rows.resize(kSummaryRows);
  report.rows = std::move(list.rows);
  report.knowledge_by = std::move(knowledge_by);
}

}  // namespace zelt::sync
