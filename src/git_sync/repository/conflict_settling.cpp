/*
 * Settles a merge's conflicts in favour of the incoming side: the conflicts are copied out of the
 * index, their paths checked, and then each file is either replaced by the incoming blob and
 * staged, or deleted when the incoming side has none. Folders are reached through descriptors, one
 * name at a time. The index changes in memory only, so storing it is left to the caller. An error
 * during the second pass leaves the files settled before it as they are.
 */
#include "git_sync/repository/conflict_settling.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "git_sync/git_errors.h"
#include "git_sync/git_library.h"
#include "sync/tables/file_names.h"
#include "sync/tree/tree_walk.h"

namespace zelt::git_sync {

namespace {

// An empty "theirs" means the incoming side has no file at this path, which settles as a deletion.
struct Conflict {
  std::string path;
  std::optional<git_oid> theirs;
};

// Any letter case counts, so ".GIT" matches; ".github" does not, because the length must be four.
bool is_git_name(std::string_view name) {
  if (name.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != ".git"[i]) return false;
  return true;
}

[[noreturn]] void refuse_path(const std::string& path) {
  throw AppError::other(fmt::format("The repository holds a file path Zelt does not write: {}", path));
}

// The names of a path the settling may touch, else the refusal.
std::vector<std::string> checked_names(const std::string& path) {
  if (!sync::is_safe_relative_path(path)) refuse_path(path);
  std::vector<std::string> names;
  try {
    names = sync::tree_path_names(path);
  } catch (const AppError&) {
    refuse_path(path);
  }
  // Callers take the last name and the count less one, so an empty list must not get past here.
  if (names.empty()) refuse_path(path);
  for (const auto& name : names)
    if (is_git_name(name)) refuse_path(path);
  return names;
}

// The folder holding the path's file, opened name by name without following a
// link; a link on the way is a refusal.
sync::UniqueFd parent_folder(const std::filesystem::path& workdir, const std::vector<std::string>& names,
                             const std::string& path, sync::WhenMissing missing) {
  const sync::UniqueFd root = sync::open_tree_root(workdir);
  // The last name is the file itself and is left to the caller: for "records/t/x.json" only
  // "records" and "t" are opened.
  const std::span<const std::string> folders(names.data(), names.size() - 1);
  try {
    return sync::open_tree_folder(root.get(), folders, missing, path);
  } catch (const AppError&) {
    refuse_path(path);
  }
}

void write_theirs(git_repository* repo, const std::filesystem::path& workdir, const std::string& path,
                  const git_oid& blob_id) {
  const auto names = checked_names(path);
  // The blob is fetched before the working tree is touched, so a missing blob throws while the
  // local file is still in place.
  git_blob* raw = nullptr;
  check_git(git_blob_lookup(&raw, repo, &blob_id));
  const Blob blob(raw);
  const sync::UniqueFd folder = parent_folder(workdir, names, path, sync::WhenMissing::Create);
  // An existing link at the file's own place is replaced, never written through.
  ::unlinkat(folder.get(), names.back().c_str(), 0);
  // O_EXCL insists on a new file: if something still holds the name, such as a directory that
  // unlinkat could not remove, the open fails and the path is refused.
  const sync::UniqueFd file(
      ::openat(folder.get(), names.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) refuse_path(path);
  sync::write_all(file.get(), std::string_view(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                                               static_cast<std::size_t>(git_blob_rawsize(blob.get()))));
}

void delete_file(const std::filesystem::path& workdir, const std::string& path) {
  const auto names = checked_names(path);
  // Missing parent folders are not created just to delete from them; without a valid descriptor
  // there is nothing to remove.
  const sync::UniqueFd folder = parent_folder(workdir, names, path, sync::WhenMissing::Absent);
  // A failure to delete is ignored: the path is out of the index either way.
  if (folder.valid()) ::unlinkat(folder.get(), names.back().c_str(), 0);
}

std::vector<Conflict> collect_conflicts(git_index* index) {
  git_index_conflict_iterator* raw = nullptr;
  check_git(git_index_conflict_iterator_new(&raw, index));
  const IndexConflicts iterator(raw);
  std::vector<Conflict> conflicts;
  const git_index_entry* ancestor = nullptr;
  const git_index_entry* ours = nullptr;
  const git_index_entry* theirs = nullptr;
  int rc;
  while ((rc = git_index_conflict_next(&ancestor, &ours, &theirs, iterator.get())) == 0) {
    // A conflict may lack any of its sides, so the path comes from the first one present:
    // incoming, then local, then ancestor.
    const git_index_entry* named = theirs ? theirs : ours ? ours : ancestor;
    if (!named) continue;
    conflicts.push_back({named->path, theirs ? std::optional<git_oid>(theirs->id) : std::nullopt});
  }
  // GIT_ITEROVER is the normal end of the iteration; any other code is a real error.
  if (rc != GIT_ITEROVER) check_git(rc);
  return conflicts;
}

}  // namespace

int settle_conflicts(git_repository* repo, git_index* index, const std::filesystem::path& workdir) {
  if (!git_index_has_conflicts(index)) return 0;
  // Gathered into a list first, because the settling below removes entries from the same index the
  // iterator reads.
  const auto conflicts = collect_conflicts(index);
  // Every path is checked before anything is written, so a refused tree
  // leaves no incoming file behind.
  for (const auto& conflict : conflicts)
    parent_folder(workdir, checked_names(conflict.path), conflict.path, sync::WhenMissing::Absent);
  for (const auto& conflict : conflicts) {
    // For a path with no incoming version this removal is the whole index change: nothing is added
    // back, so the path is gone from the merged tree.
    check_git(git_index_conflict_remove(index, conflict.path.c_str()));
    if (conflict.theirs) {
      write_theirs(repo, workdir, conflict.path, *conflict.theirs);
      // Staging reads the file from disk, so it has to follow the write.
      check_git(git_index_add_bypath(index, conflict.path.c_str()));
    } else {
      delete_file(workdir, conflict.path);
    }
  }
  return static_cast<int>(conflicts.size());
}

}  // namespace zelt::git_sync
