#pragma once
// A space's repository in its sync folder: opened or made, its remote
// "origin", its .gitattributes, the signature of its commits, and committing
// everything the working tree holds.
#include <git2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_config.h"
#include "git_sync/git_library.h"
#include "git_sync/repository/worktree_status.h"

namespace zelt::git_sync {

// The exact content of the .gitattributes every repository gets: no line-end
// conversion of any file.
inline constexpr std::string_view kGitattributes =
    "# Written by Zelt: bytes travel unchanged between Windows and macOS.\n* -text\n";

// Opens the repository of the folder, or makes the folder (and its parents) and
// a repository there whose HEAD names refs/heads/<branch>. Either way the
// repository's core.symlinks is false: a link in a teammate's tree is checked
// out as a plain file holding the link's text, so nothing reads or writes
// through it. Throws AppError Io (the folder) or the git error.
Repository open_or_init_repository(const std::filesystem::path& dir, std::string_view branch);

// Creates "origin" with the URL, or sets its URL when it differs.
void ensure_origin_remote(git_repository* repo, std::string_view url);

// Writes .gitattributes into the folder unless one exists. AppError Io.
void write_gitattributes(const std::filesystem::path& workdir);

// author_name and author_email, now.
Signature make_commit_signature(const GitConfig& config);

// Stages every file of the working tree (ignored ones too, so that no
// .gitignore anyone committed can keep this computer's files out) and every
// removal, and commits it on HEAD with the signature as author and committer.
// None when HEAD's tree is already that tree; on an unborn HEAD it always
// commits, an empty tree too.
std::optional<git_oid> commit_worktree(git_repository* repo, const git_signature* signature,
                                       std::string_view message);
// The same with the working tree's status taken already (taken once per run,
// for the real-change test and the commit).
std::optional<git_oid> commit_worktree(git_repository* repo, const git_signature* signature, std::string_view message,
                                       const WorktreeChanges& changes);

// The repository's working-tree folder; AppError Other "Repository has no
// working tree" for a bare one.
std::filesystem::path repository_workdir(git_repository* repo);

}  // namespace zelt::git_sync
