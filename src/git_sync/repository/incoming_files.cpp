/*
 * Compares two trees and walks the differences once, in order. Each entry that is not a deletion
 * first has its path judged by refused_path_end; a refused one is recorded and passed over, and a
 * remaining file is measured against both limits. The first file to break a limit throws, so the
 * caller gets a complete result or none.
 */
#include "git_sync/repository/incoming_files.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/git_library.h"
#include "git_sync/repository/refused_paths.h"

namespace zelt::git_sync {

namespace {

using Odb = GitHandle<git_odb, git_odb_free>;

[[noreturn]] void refuse_file(std::string_view path, const GitTreeLimits& limits) {
  throw AppError::other(fmt::format(
      "The repository's changes were not taken: a file is larger than {} bytes ({}). Zelt sends large files in "
      "pieces; remove this one from the repository, then sync.",
      limits.max_file_bytes, utf8_lossy(path)));
}

[[noreturn]] void refuse_total(const GitTreeLimits& limits) {
  throw AppError::other(fmt::format("The repository's changes were not taken: their files come to more than {} bytes.",
                                    limits.max_total_bytes));
}

bool is_file(git_filemode_t mode) {
  return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE || mode == GIT_FILEMODE_LINK;
}

}  // namespace

IncomingFiles check_incoming_files(git_repository* repo, const git_tree* from, const git_tree* incoming,
                                   const GitTreeLimits& limits) {
  git_diff_options options = GIT_DIFF_OPTIONS_INIT;
  options.flags = GIT_DIFF_SKIP_BINARY_CHECK;
  git_diff* raw_diff = nullptr;
  check_git(git_diff_tree_to_tree(&raw_diff, repo, const_cast<git_tree*>(from), const_cast<git_tree*>(incoming),
                                  &options));
  const Diff diff(raw_diff);
  git_odb* raw_odb = nullptr;
  check_git(git_repository_odb(&raw_odb, repo));
  const Odb odb(raw_odb);

  IncomingFiles files;
  std::uint64_t total = 0;
  for (std::size_t i = 0, n = git_diff_num_deltas(diff.get()); i < n; ++i) {
    const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
    if (delta->status == GIT_DELTA_DELETED || !delta->new_file.path) continue;
    const std::string_view path = delta->new_file.path;
    const auto mode = static_cast<git_filemode_t>(delta->new_file.mode);
    // For "a/.git/config" the end is 6, so the entry kept is "a/.git" while skipped gets the whole
    // path.
    if (const auto end = refused_path_end(path, mode == GIT_FILEMODE_LINK)) {
      const std::string entry(path.substr(0, *end));
      // The files below one refused folder come one after the other.
      if (files.left_out.empty() || files.left_out.back() != entry) files.left_out.push_back(entry);
      files.skipped.emplace_back(path);
      // Leaving here, before the size checks, means a refused file counts toward neither limit.
      continue;
    }
    // A submodule entry's id names a commit of another repository, so looking up its header here
    // would normally fail.
    if (!is_file(mode)) continue;
    std::size_t size = 0;
    git_object_t type = GIT_OBJECT_INVALID;
    check_git(git_odb_read_header(&size, &type, odb.get(), &delta->new_file.id));
    if (size > limits.max_file_bytes) refuse_file(path, limits);
    // The size was just held to max_file_bytes and the total to max_total_bytes, so with the
    // default limits this sum cannot wrap.
    total += size;
    if (total > limits.max_total_bytes) refuse_total(limits);
  }
  return files;
}

}  // namespace zelt::git_sync
