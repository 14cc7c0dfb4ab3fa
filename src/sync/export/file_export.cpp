/*
 * Brings a space's files into the export tree: documents with their figures, chat attachments, and
 * the workspace folder. Documents and attachments come from lists already in the state, while the
 * workspace is listed from disk. Only the workspace step also gathers change stamps in seen_rows
 * and vanished paths in seen_removals. Nothing here writes to the database; those lists wait in
 * the state for the closing step.
 */
#include "sync/export/file_export.h"

#include <array>
#include <cerrno>
#include <set>

#include <fmt/format.h>

#include "core/error.h"
#include "core/sha256.h"
#include "sync/export/change_stamps.h"
#include "sync/tables/file_names.h"
#include "sync/tree/local_tree.h"
#include "sync/tree/split_files.h"
#include "sync/tree/tree_readers.h"
#include "sync/space/workspace_folder.h"

namespace zelt::sync {

namespace {

namespace fs = std::filesystem;

// Spaces out the progress reports of the workspace step: with 45 files they come at 0, 20 and 40.
constexpr std::uint64_t kEveryNthFile = 20;
// Names the workspace listing is told to leave out, so they get neither a copy nor a seen row.
constexpr std::array<std::string_view, 2> kWorkspaceSkips = {".zelt", ".git"};

// Every file below the local folder into the tree below `tree_prefix`; gives
// the number of files.
Count export_folder(ExportTarget& target, const ExportContext& context, ExportState& state, const fs::path& folder,
                    const std::string& tree_prefix) {
  Count files = 0;
  for (const auto& rel : list_files_recursive(folder)) {
    state.report.bytes += export_file_maybe_split(target, tree_prefix + rel, folder / rel, context.part_threshold);
    ++files;
  }
  return files;
}

void export_documents(ExportTarget& target, const ExportContext& context, ExportState& state) {
  const auto count = state.documents.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& doc = state.documents[i];
    report_progress(context.progress, "documents", i, count);
    // This choice covers only the document files; their figures are exported either way.
    if (context.include.documents) {
      state.report.bytes += export_file_maybe_split(target, "files/documents/" + doc.tree_name, doc.local_path,
                                                    context.part_threshold);
      ++state.report.documents;
    }
    // The id becomes a folder name both on disk and in the tree, so an unsafe one gets no figures,
    // though its document file is still exported.
    if (is_safe_file_name(doc.document_id)) {
      state.report.figures += export_folder(target, context, state, context.data_dir / "figures" / doc.document_id,
                                            "files/figures/" + doc.document_id + "/");
    }
  }
}

void export_attachments(ExportTarget& target, const ExportContext& context, ExportState& state) {
  const auto count = state.attachment_folders.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& folder = state.attachment_folders[i];
    report_progress(context.progress, "attachments", i, count);
    // Both ids become parts of a path. A pair that fails this test is passed over without an entry
    // in missing_files.
    if (!is_plain_file_name(folder.session_id) || !is_plain_file_name(folder.attachment_id)) continue;
    auto rel = folder.session_id + "/" + folder.attachment_id;
    auto files = export_folder(target, context, state, context.data_dir / "chat-attachments" / rel,
                               "files/attachments/" + rel + "/");
    // An attachment with no files is noted in the report and does not stop the export.
    if (files == 0) state.report.missing_files.push_back("attachments/" + rel);
    state.report.attachments += files;
  }
}

// The short hash of a file read in pieces, for files too large to hold.
std::string short_hash_of_file(const fs::path& file) {
  // A missing digest becomes an I/O error, so no change stamp is ever built without a hash.
  auto digest = sha256_of_file(file);
  if (!digest) throw AppError::io_errno(EIO);
  return hex_lower(digest->data(), 12);
}

void export_workspace(ExportTarget& target, const ExportContext& context, ExportState& state) {
  // A space id that cannot name one folder has no workspace here.
  const auto folder = workspace_folder(context.data_dir, context.space_id);
  if (!folder) return;
  const fs::path& root = *folder;
  auto files = list_files_recursive(root, kWorkspaceSkips);
  const auto total = files.size();
  for (std::size_t i = 0; i < total; ++i) {
    const auto& rel = files[i];
    if (i % kEveryNthFile == 0) report_progress(context.progress, "workspace", i, total);
    const fs::path file = root / rel;
    const std::string tree_path = "workspace/" + rel;
    // The status is taken before the content is read. If the file is written in between, the stamp
    // carries the older time and cannot claim the newer one.
    auto entry = inspect_under(root, rel);
    if (entry.kind != EntryKind::File) throw AppError::io_errno(ENOENT);  // gone or replaced while listing
    const auto size = static_cast<std::uint64_t>(entry.status.st_size);
    std::string stamp;
    // A file of exactly part_threshold bytes still takes the whole-file branch, which holds it in
    // memory to compare it.
    if (size > context.part_threshold) {
      export_file_maybe_split(target, tree_path, file, context.part_threshold);
      stamp = join_change_stamp(file_modified_stamp(entry.status), short_hash_of_file(file));
    } else {
      auto bytes = read_text_under(root, rel);
      // Comparing first means a file already equal in the tree is not written again.
      auto in_tree = target.read_file(tree_path);
      if (!in_tree) {
        target.copy_file_in(tree_path, file);
      } else if (*in_tree != bytes) {
        target.write_file(tree_path, bytes);
      }
      // Runs even when the content was equal, since a file that was once above the threshold may
      // have left parts behind.
      target.clear_leftover_parts(tree_path, std::nullopt);
      stamp = join_change_stamp(file_modified_stamp(entry.status), short_sha256_hex(bytes));
    }
    // Unchanged files count too and get a seen row, so the report describes the whole workspace
    // and not just what was written.
    ++state.report.workspace_files;
    state.report.bytes += size;
    state.seen_rows.push_back({state.workspace_key, rel, std::move(stamp)});
  }

  if (!context.track_removals) return;
  // Holds views into files, which must stay unchanged while the set is in use. With a and b known
  // and a and c listed, b is removed from the tree and its seen row is marked for deletion.
  std::set<std::string_view> present(files.begin(), files.end());
  for (const auto& known : state.known_workspace_paths) {
    if (present.count(known)) continue;
    // The known paths come from the database; one that could name a place
    // outside the workspace is never removed, only forgotten.
    if (is_safe_relative_path(known)) {
      target.remove_file("workspace/" + known);
      ++state.report.workspace_removed;
    }
    state.seen_removals.push_back({state.workspace_key, known});
  }
}

}  // namespace

// No step catches the errors of another, so a failure skips the steps after it.
void export_space_files(ExportTarget& target, const ExportContext& context, ExportState& state) {
  export_documents(target, context, state);
  export_attachments(target, context, state);
  export_workspace(target, context, state);
}

}  // namespace zelt::sync
