/*
 * Fetches the team's branch and reads its member files straight from git objects, without a
 * checkout. The sync folder is locked before the repository is opened, and the remote's address is
 * checked before a token can be used. From the fetched tip the way leads through commit, root tree
 * and `members` tree to the single blobs. A bad member file is skipped, while a failing fetch or
 * lookup of the folder ends the whole read.
 */
#include "team/remote_member_files.h"

#include <exception>
#include <string_view>

#include "core/error.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/fetch.h"
#include "git_sync/space_sync/https_only.h"
#include "git_sync/sync_folder_lock.h"
#include "git_sync/sync_dirs.h"

namespace zelt::team {

namespace {

std::optional<sync::MemberFile> read_member_blob(git_repository* repo, const git_tree_entry* entry) {
  const std::string_view name = git_tree_entry_name(entry);
  // The type is checked as well as the name, since a folder may also be called something.json.
  if (!name.ends_with(".json") || git_tree_entry_type(entry) != GIT_OBJECT_BLOB) return std::nullopt;
  git_blob* raw = nullptr;
  if (git_blob_lookup(&raw, repo, git_tree_entry_id(entry)) != 0) return std::nullopt;
  // Owns the blob from here on, so each return below frees it. `text` points into the blob's
  // memory and is valid only while this lives.
  const git_sync::Blob blob(raw);
  const std::string_view text(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                              static_cast<std::size_t>(git_blob_rawsize(blob.get())));
  try {
    return sync::parse_member_json(text);
  } catch (const std::exception&) {
    // One malformed file must not hide the other members, so a parse error drops just this entry.
    return std::nullopt;
  }
}

}  // namespace

std::vector<sync::MemberFile> read_remote_member_files(const std::filesystem::path& sync_folder,
                                                       const git_sync::GitConfig& config,
                                                       const std::optional<std::string>& token,
                                                       const git_sync::GitNetwork& network) {
  git_sync::ensure_git_library();
  // The fetch rewrites the tracking branch: no other process may be in the
  // repository meanwhile, as for a sync.
  const git_sync::SyncFolderLock folder = git_sync::lock_sync_folder(sync_folder);
  auto repo = git_sync::open_repository(sync_folder / git_sync::kRepoFolder);
  if (token) {
    // Both the configured address and the one the fetch would contact.
    git_sync::require_https_remote(config.remote);
    git_remote* raw_remote = nullptr;
    git_sync::check_git(git_remote_lookup(&raw_remote, repo.get(), "origin"));
    const git_sync::Remote origin(raw_remote);
    const char* url = git_remote_url(origin.get());
    // git_remote_url may return null, which must not be turned into a string.
    git_sync::require_https_remote(url ? url : "");
  }
  const auto tip = git_sync::fetch_remote_branch(repo.get(), config, token, network);
  // No tip means the branch is not there: an empty answer, not an error.
  if (!tip) return {};
  const auto commit = git_sync::lookup_commit(repo.get(), *tip);
  const auto tree = git_sync::commit_tree(commit.get());
  // The entry belongs to `tree` and is not freed here; `tree` must live until the entry's id has
  // been used.
  const git_tree_entry* members_entry = git_tree_entry_byname(tree.get(), "members");
  if (!members_entry) return {};
  git_tree* raw_members = nullptr;
  // When `members` is a file and not a folder, this lookup fails and the read throws instead of
  // answering empty.
  git_sync::check_git(git_tree_lookup(&raw_members, repo.get(), git_tree_entry_id(members_entry)));
  const git_sync::Tree members(raw_members);
  std::vector<sync::MemberFile> out;
  const auto count = git_tree_entrycount(members.get());
  for (std::size_t i = 0; i < count; ++i)
    if (auto member = read_member_blob(repo.get(), git_tree_entry_byindex(members.get(), i)))
      out.push_back(std::move(*member));
  return out;
}

}  // namespace zelt::team
