#pragma once
// Files of an incoming sync tree brought into the application-data directory:
// documents, figures and chat attachments are copied when not present yet;
// workspace files are merged, keeping both versions when a file was edited on
// both computers since the last sync. Names from the tree are checked before
// anything is written, and no link is followed on either side.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "sync/tree/local_tree.h"
#include "sync/import/import_context.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// Whether the part of a tree name after files/documents/, files/figures/ or
// files/attachments/ may become a local path: a safe relative path whose every
// name is portable.
bool is_safe_bundle_name(std::string_view rest);
// Whether the part of a tree name after workspace/ may become a workspace path:
// a safe relative path outside the .zelt and .git folders.
bool is_safe_workspace_path(std::string_view rest);

// The warning for a tree name that is not brought in.
std::string unsafe_path_warning(std::string_view tree_name);

// files/documents/, files/figures/ and files/attachments/ of the tree into
// <data>/documents, <data>/figures and <data>/chat-attachments. AppError Io on
// the first failure; files already copied stay.
void import_bundle_files(const std::filesystem::path& source, const ImportContext& context, ImportReport& report);

// The sibling name under which the incoming version of a workspace file edited
// on both sides is kept: "stem (label)ext", or "stem (label n)ext" for n ≥ 2.
std::string kept_both_name(std::string_view file_name, std::string_view label, unsigned n);
// The machine name made fit for a file name: "/", ":" and "\" become "-".
std::string kept_both_label(std::string_view machine_name);

// What becomes of one file of the tree's workspace/ folder, decided before
// anything is written.
enum class WorkspaceFileStep {
  Unsafe,     // a name that may not become a workspace path, or no plain file stands there
  Add,        // no local file yet
  Unchanged,  // the same bytes, or the tree's copy unchanged since the last sync
  Update,     // changed there only
  KeepBoth,   // changed on both sides: the incoming version is kept beside the local one
};

struct WorkspaceFilePlan {
  WorkspaceFileStep step = WorkspaceFileStep::Unsafe;
  std::string rel;          // the path below workspace/
  bool safe_path = false;   // `rel` may become a workspace path
  LocalEntry local;         // what stands at it here
  std::string incoming;     // the tree's bytes, read unless Unsafe or Add
  std::string local_bytes;  // the local bytes, read unless Unsafe or Add
};

// The plan for a whole-file name below workspace/ of the tree, with the
// stamps recorded under the space's workspace key. AppError Io when a file
// cannot be read.
WorkspaceFilePlan plan_workspace_file(db::Connection& conn, const std::filesystem::path& source,
                                      const std::filesystem::path& root, std::string_view key,
                                      std::string_view name);

// Whether a workspace file the last sync recorded with the stamp, and which the
// tree no longer holds, is removed here: it is unchanged since that sync.
bool workspace_file_left(const std::filesystem::path& root, std::string_view path, std::string_view stamp);

// workspace/ of the tree into <data>/workspace/<space id>, recording what was
// synced in sync_seen under the space's workspace key. `label` is the incoming
// tree's machine name. With the repository flag, local files deleted elsewhere
// and unchanged here are removed. The caller holds the database guard.
void import_workspace_files(db::Connection& conn, const std::filesystem::path& source, const ImportContext& context,
                            std::string_view label, ImportReport& report);

}  // namespace zelt::sync
