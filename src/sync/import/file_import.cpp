/*
 * Brings the files of a sync tree onto this computer. Documents, figures and attachments are only
 * added where absent, while for each workspace file plan_workspace_file chooses a step that
 * import_workspace_files carries out. The choice rests on the change stamp kept in sync_seen: its
 * head is the local file's modification stamp, its tail a short hash of the synced bytes. New
 * stamps are collected during the loop and stored after it; a repository import then goes through
 * the stamped paths that the tree no longer has.
 */
#include "sync/import/file_import.h"

#include <cerrno>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "core/sha256.h"
#include "core/utf8_text.h"
#include "sync/export/change_stamps.h"
#include "sync/export/export_context.h"
#include "sync/tables/file_names.h"
#include "sync/tree/local_tree.h"
#include "sync/tables/row_access.h"
#include "sync/tree/split_files.h"
#include "sync/export/sync_bookkeeping.h"
#include "sync/space/team_spaces.h"
#include "sync/tree/tree_readers.h"
#include "sync/space/workspace_folder.h"

namespace zelt::sync {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kEveryNthFile = 20;
// A longer machine name would make kept-both names too long for the file system.
constexpr std::size_t kLabelMaxCodePoints = 64;

// Every name of a "/"-separated path passes `is_portable_file_name`.
bool all_names_portable(std::string_view path) {
  std::size_t pos = 0;
  for (;;) {
    auto end = path.find('/', pos);
    auto name = path.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!is_portable_file_name(name)) return false;
    if (end == std::string_view::npos) return true;
    pos = end + 1;
  }
}

// The tree names below `folder` (no trailing "/"), whole-file names only.
std::vector<std::string> incoming_names(const fs::path& source, std::string_view folder) {
  return collapse_part_names(list_files_under(source, folder));
}

// The change stamp of a local file, its bytes hashed in pieces.
std::string local_change_stamp(const fs::path& root, std::string_view rel) {
  auto entry = inspect_under(root, rel);
  auto digest = entry.kind == EntryKind::File ? sha256_of_file(root / std::string(rel)) : std::nullopt;
  if (!digest) throw AppError::io_errno(EIO);
  // The shortened digest must read the same as short_sha256_hex gives, because plan_workspace_file
  // compares the two; otherwise an untouched incoming file would look changed at the next import.
  return join_change_stamp(file_modified_stamp(entry.status), hex_lower(digest->data(), 12));
}

std::string sibling(std::string_view rel, std::string_view name) {
  auto slash = rel.rfind('/');
  if (slash == std::string_view::npos) return std::string(name);
  return std::string(rel.substr(0, slash + 1)) + std::string(name);
}

std::string_view file_name_of(std::string_view rel) {
  auto slash = rel.rfind('/');
  return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// The incoming version beside the local one, under the first kept-both name
// that is free or already holds these bytes.
void keep_both(const fs::path& root, std::string_view rel, std::string_view label, const std::string& incoming,
               ImportReport& report) {
  // KeepBoth stores no stamp, so the same conflict can come up at each import; reusing a copy with
  // equal bytes keeps it from adding another file every time. For "plan.txt" and the label "Mac"
  // the names tried are "plan (Mac).txt", "plan (Mac 2).txt" and so on. A folder or link under one
  // of these names just leads on to the next.
  for (unsigned n = 1;; ++n) {
    auto candidate = sibling(rel, kept_both_name(file_name_of(rel), label, n));
    auto entry = inspect_under(root, candidate);
    if (entry.kind == EntryKind::Absent) {
      write_file_under(root, candidate, incoming);
      ++report.workspace_kept_both;
      return;
    }
    if (entry.kind == EntryKind::File && read_text_under(root, candidate) == incoming) {
      ++report.workspace_unchanged;
      return;
    }
  }
}

}  // namespace

bool is_safe_bundle_name(std::string_view rest) { return is_safe_relative_path(rest) && all_names_portable(rest); }

bool is_safe_workspace_path(std::string_view rest) {
  if (!is_safe_relative_path(rest)) return false;
  // Git metadata at any depth (a nested repository, a ".git" file naming one)
  // would let a teammate's config run commands in the next `git status` here.
  std::size_t pos = 0;
  for (;;) {
    auto end = rest.find('/', pos);
    auto name = rest.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (name == ".git" || name == ".zelt") return false;
    if (end == std::string_view::npos) return true;
    pos = end + 1;
  }
}

std::string unsafe_path_warning(std::string_view tree_name) {
  return fmt::format("Skipped an unsafe path in the bundle: {}", utf8_lossy(tree_name));
}

void import_bundle_files(const fs::path& source, const ImportContext& context, ImportReport& report) {
  struct Source {
    std::string_view prefix;
    fs::path local;
    // The pointer to member lets one loop count each folder's copies in its own report field.
    Count ImportReport::*copied;
  };
  const Source sources[] = {
      {"files/documents/", context.data_dir / "documents", &ImportReport::documents_copied},
      {"files/figures/", context.data_dir / "figures", &ImportReport::figures_copied},
      {"files/attachments/", context.data_dir / "chat-attachments", &ImportReport::attachments_copied},
  };
  for (const auto& src : sources) {
    const auto folder = src.prefix.substr(0, src.prefix.size() - 1);
    auto names = incoming_names(source, folder);
    const auto count = names.size();
    for (std::size_t j = 0; j < count; ++j) {
      const auto& name = names[j];
      if (j % kEveryNthFile == 0) report_progress(context.progress, folder, j, count);
      if (!name.starts_with(src.prefix)) continue;
      auto rest = std::string_view(name).substr(src.prefix.size());
      if (!is_safe_bundle_name(rest)) {
        report.warnings.push_back(unsafe_path_warning(name));
        continue;
      }
      // Whatever stands at the path, even a folder or a file with other bytes, counts as present
      // and is not replaced.
      if (inspect_under(src.local, rest).kind != EntryKind::Absent) {
        ++report.files_present;
        continue;
      }
      copy_split_file_to(source, name, src.local, rest);
      ++(report.*src.copied);
    }
  }
}

std::string kept_both_label(std::string_view machine_name) {
  std::string label;
  std::size_t code_points = 0;
  for (char c : utf8_lossy(machine_name)) {
    // Count code points by their first byte, to cut the label between characters.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++code_points > kLabelMaxCodePoints) break;
    // A separator left in the label would turn the kept-both name into a path with another folder:
    // "Lab/PC" becomes "Lab-PC".
    label += (c == '/' || c == ':' || c == '\\' || c == '\0') ? '-' : c;
  }
  return label;
}

std::string kept_both_name(std::string_view file_name, std::string_view label, unsigned n) {
  // Only the last extension is split off: with the label "Mac", "data.tar.gz" becomes "data.tar
  // (Mac).gz", and ".profile", which has no extension, becomes ".profile (Mac)".
  fs::path name{std::string(file_name)};
  auto stem = name.stem().string();
  auto extension = name.extension().string();
  if (n <= 1) return fmt::format("{} ({}){}", stem, label, extension);
  return fmt::format("{} ({} {}){}", stem, label, n, extension);
}

// Only reads and decides; the writing is left to the caller. An early return before a step is
// chosen leaves the plan's default step. For Add the incoming bytes stay unloaded, as the caller
// copies them straight from the tree.
WorkspaceFilePlan plan_workspace_file(db::Connection& conn, const fs::path& source, const fs::path& root,
                                      std::string_view key, std::string_view name) {
  constexpr std::string_view prefix = "workspace/";
  WorkspaceFilePlan plan;
  if (!name.starts_with(prefix)) return plan;
  plan.rel = std::string(name.substr(prefix.size()));
  plan.safe_path = is_safe_workspace_path(plan.rel);
  if (!plan.safe_path) return plan;
  // A link, folder or special file standing where the file would go is never
  // written through, never replaced.
  plan.local = inspect_under(root, plan.rel);
  if (plan.local.kind == EntryKind::Other) return plan;
  if (plan.local.kind == EntryKind::Absent) {
    plan.step = WorkspaceFileStep::Add;
    return plan;
  }
  plan.incoming = read_split_file(source, name);
  plan.local_bytes = read_text_under(root, plan.rel);
  if (plan.incoming == plan.local_bytes) {
    plan.step = WorkspaceFileStep::Unchanged;
    return plan;
  }
  // Without a stamp both sides count as changed, so differing files are both kept. Take a stamp
  // with head t1 and tail h1: local t1 with incoming h2 gives Update, local t2 with incoming h1
  // gives Unchanged and keeps the local edit, and t2 with h2 gives KeepBoth. The local side is
  // judged by its modification stamp alone, so saving the same bytes again counts as a change.
  auto seen = read_seen_stamp(conn, key, plan.rel);
  const bool local_changed = !(seen && key_head(*seen) == file_modified_stamp(plan.local.status));
  const bool incoming_changed = !(seen && key_tail(*seen) == short_sha256_hex(plan.incoming));
  if (!incoming_changed)
    plan.step = WorkspaceFileStep::Unchanged;
  else if (!local_changed)
    plan.step = WorkspaceFileStep::Update;
  else
    plan.step = WorkspaceFileStep::KeepBoth;
  return plan;
}

bool workspace_file_left(const fs::path& root, std::string_view path, std::string_view stamp) {
  // A path that could lead out of the workspace is never removed.
  if (!is_safe_relative_path(path)) return false;
  auto local = inspect_under(root, path);
  auto head = key_head(stamp);
  // A stamp without a head proves nothing about the file, so the answer is no and the file stays.
  return local.kind == EntryKind::File && head && *head == file_modified_stamp(local.status);
}

void import_workspace_files(db::Connection& conn, const fs::path& source, const ImportContext& context,
                            std::string_view label, ImportReport& report) {
  constexpr std::string_view prefix = "workspace/";
  auto names = incoming_names(source, "workspace");
  const auto folder = workspace_folder(context.data_dir, context.space_id);
  if (!folder) {
    // A space id that cannot name one folder has no workspace to bring files into.
    for (const auto& name : names)
      if (name.starts_with(prefix)) report.warnings.push_back(unsafe_path_warning(name));
    return;
  }
  const fs::path& root = *folder;
  const std::string key = workspace_seen_key(conn, context.space_id);
  const std::string fit_label = kept_both_label(label);

  const auto count = names.size();
  std::set<std::string> incoming_paths;
  std::vector<SeenRow> seen_rows;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& name = names[i];
    if (i % kEveryNthFile == 0) report_progress(context.progress, "workspace", i, count);
    if (!name.starts_with(prefix)) continue;
    auto plan = plan_workspace_file(conn, source, root, key, name);
    const std::string& rel = plan.rel;
    // Noted whatever step follows, so that a path still in the tree is not taken as deleted below.
    if (plan.safe_path) incoming_paths.insert(rel);
    switch (plan.step) {
      case WorkspaceFileStep::Unsafe:
        report.warnings.push_back(unsafe_path_warning(name));
        break;
      case WorkspaceFileStep::Add:
        copy_split_file_to(source, name, root, rel);
        ++report.workspace_added;
        // The stamp is read from the file just written, as its modification time exists only after
        // the copy.
        seen_rows.push_back({key, rel, local_change_stamp(root, rel)});
        break;
      case WorkspaceFileStep::Unchanged:
        ++report.workspace_unchanged;
        // Unchanged also covers a local edit whose incoming file has stayed the same. A new stamp
        // would make that edit look synced, and the next import of the same incoming bytes would
        // be planned as Update and overwrite it.
        if (plan.incoming == plan.local_bytes)
          seen_rows.push_back({key, rel,
                               join_change_stamp(file_modified_stamp(plan.local.status),
                                                 short_sha256_hex(plan.local_bytes))});
        break;
      case WorkspaceFileStep::Update: {
        write_file_under(root, rel, plan.incoming);
        ++report.workspace_updated;
        // Inspected again because the write changes the modification time held in plan.local.
        auto written = inspect_under(root, rel);
        seen_rows.push_back(
            {key, rel, join_change_stamp(file_modified_stamp(written.status), short_sha256_hex(plan.incoming))});
        break;
      }
      case WorkspaceFileStep::KeepBoth:
        keep_both(root, rel, fit_label, plan.incoming, report);
        break;
    }
  }
  upsert_seen_rows(conn, seen_rows, context.space_id);

  // Outside a repository import, a path missing from the tree says nothing about deletion, so the
  // local file and its stamp stay.
  if (!context.repository) return;
  // Rows are gathered here and deleted after the query, so sync_seen does not change while it is
  // being read.
  std::vector<RecordRef> forgotten;
  conn.for_each("SELECT record_id, ts FROM sync_seen WHERE table_name = ?1", {db::Value(key)}, [&](db::Statement& s) {
    auto path = s.text(0);
    const auto ts = s.text(1);
    if (incoming_paths.count(path)) return;
    // Deleted elsewhere: removed here unless edited since the last sync.
    if (workspace_file_left(root, path, ts)) {
      remove_file_under(root, path);
      ++report.workspace_removed;
    }
    // The stamp goes even when an edited file stays. If the path comes in again with other bytes,
    // the missing stamp leads to KeepBoth instead of an overwrite.
    forgotten.push_back({key, std::move(path)});
  });
  delete_seen_rows(conn, forgotten);
}

}  // namespace zelt::sync
