#pragma once
// The metadata and record files of one commit as a sync tree held in memory,
// so that the manifest check and the chat-record count can look at a fetched
// commit that is not checked out anywhere.
#include "git_sync/repository/commit_reader.h"
#include "sync/tree/sync_tree.h"

namespace zelt::git_sync {

// The commit's top-level files and everything under records/; the documents'
// and workspace's bytes stay in the repository. The read errors are thrown.
sync::SyncTree held_commit_tree(const CommitReader& reader);

}  // namespace zelt::git_sync
