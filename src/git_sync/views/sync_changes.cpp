/*
 * Gathers what a sync would bring in and send out, together with the HEAD commit's details, and
 * turns the result into JSON. Whether the working tree holds a manifest.json is asked once, and
 * the answer steers both listings: without it the incoming list stays empty and the outgoing
 * lister gets no tree. HEAD is read last and on its own, so a repository that cannot be opened
 * leaves both lists as they are.
 */
#include "git_sync/views/sync_changes.h"

#include <memory>

#include "git_sync/commit_time.h"
#include "git_sync/git_library.h"
#include "git_sync/repository/base_commit.h"
#include "git_sync/repository/commit_reader.h"
#include "git_sync/sync_dirs.h"
#include "sync/import/incoming_changes.h"
#include "sync/space/pending_changes.h"
#include "sync/tree/local_tree.h"

namespace zelt::git_sync {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeadDigits = 10;

// The working tree has been fetched and merged at least once.
bool holds_manifest(const fs::path& workdir) {
  // Only an entry of kind File counts; another kind under that name leaves the tree treated as not
  // fetched.
  return sync::inspect_under(workdir, "manifest.json").kind == sync::EntryKind::File;
}

sync::ImportContext listing_context(const SyncChangesRequest& request, const fs::path& workdir) {
  sync::ImportContext context;
  context.space_id = request.space_id;
  context.machine_id = request.machine.id;
  context.data_dir = request.data_dir;
  context.app_version = request.app_version;
  context.repository = true;
  context.clock = request.clock;
  // Both steps may come up empty: with no recorded base commit, or one that cannot be opened in
  // the repository, base_reader keeps its default and the listing goes on without it. The reader
  // is moved under shared ownership because the local one ends here while the context is returned.
  if (auto base = read_base_commit(request.sync_dir)) {
    if (auto reader = open_import_base(workdir, *base))
      context.base_reader = as_base_reader(std::make_shared<const CommitReader>(std::move(*reader)));
  }
  return context;
}

void read_head(const fs::path& workdir, SyncChanges& changes) {
  try {
    const auto repo = open_repository(workdir);
    const auto id = head_commit_id(repo.get());
    // A repository without commits leaves both fields unset, which the JSON shows as null.
    if (!id) return;
    const auto commit = lookup_commit(repo.get(), *id);
    changes.head = oid_text(*id).substr(0, kHeadDigits);
    changes.fetched_at = format_commit_time(commit.get());
  } catch (const std::exception&) {
    // format_commit_time may throw after head was set, so both are cleared: the two are given
    // together or not at all.
    changes.head.reset();
    changes.fetched_at.reset();
  }
}

Json or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

SyncChanges read_sync_changes(db::Connection& conn, const SyncChangesRequest& request) {
  const fs::path workdir = request.sync_dir / kRepoFolder;
  SyncChanges changes;
  const bool fetched = holds_manifest(workdir);
  if (fetched) {
    const auto context = listing_context(request, workdir);
    changes.incoming = sync::list_pending_repository_changes(conn, sync::SyncTree(workdir), context);
  }
  // The outgoing changes are listed even when nothing was fetched; nullopt then stands for the
  // absent tree.
  changes.outgoing = sync::list_pending_changes(conn, request.space_id, request.data_dir, request.include,
                                                fetched ? std::optional<fs::path>(workdir) : std::nullopt);
  read_head(workdir, changes);
  return changes;
}

Json sync_changes_json(const SyncChanges& changes) {
  Json out = Json::object();
  out["incoming"] = sync::write_change_list(changes.incoming);
  out["outgoing"] = sync::write_change_list(changes.outgoing);
  out["head"] = or_null(changes.head);
  out["fetched_at"] = or_null(changes.fetched_at);
  return out;
}

}  // namespace zelt::git_sync
