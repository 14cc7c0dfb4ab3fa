/*
 * Runs the first sync of a connected space and records how it ended. connect_and_sync_space
 * resolves the folder and moves the work to the blocking pool, where first_sync_after_connect
 * checks the sign-in and builds one request. fetch_compare_and_sync uses that request twice, to
 * fetch and then to sync, and counts both sides in between. When both hold knowledge and no join
 * mode was given, it stops there with needs_choice set and no report; a later call with a mode
 * gets past that point.
 */
#include "git_sync/connect/first_sync.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/connect/repository_contents.h"
#include "git_sync/connect/sync_when_free.h"
#include "git_sync/git_errors.h"
#include "git_sync/github_renewal.h"
#include "git_sync/remotes.h"
#include "git_sync/run/space_sync_request.h"
#include "git_sync/space_sync/run_outcome.h"
#include "git_sync/space_sync/space_sync_texts.h"
#include "git_sync/stages/sync_stage.h"
#include "git_sync/sync_refusals.h"
#include "git_sync/sync_status.h"
#include "sync/export/document_hashes.h"
#include "sync/space/machine_identity.h"
#include "sync/purge/space_purge.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kNoTokenText =
    "No token is stored for this repository. Sign in again, or enter one in Settings.";
// Must match the wording of the sync's own error, because a foreign repository is recognised by
// searching the message for this text.
constexpr std::string_view kForeignRepositoryText = "This repository belongs to another space";

// What happens to local rows before the import: Add keeps them, Replace purges the knowledge rows,
// Mirror runs purge_space_rows, and Ask keeps them too but stops when both sides hold knowledge.
enum class JoinMode { Ask, Add, Replace, Mirror };

// Only an absent mode means Ask. The match is exact, so an empty text or "Add" is refused as
// unknown.
JoinMode parse_join_mode(const std::optional<std::string>& join) {
  if (!join) return JoinMode::Ask;
  if (*join == "add") return JoinMode::Add;
  if (*join == "replace") return JoinMode::Replace;
  if (*join == "mirror") return JoinMode::Mirror;
  throw AppError::other(fmt::format("Unknown join mode: {}", *join));
}

// Without manifest.json the summary is returned untouched, so a repository nobody has exported to
// compares as empty.
ContentSummary summarise_repository(const std::filesystem::path& tree) {
  ContentSummary remote;
  if (!std::filesystem::exists(tree / "manifest.json")) return remote;
  remote.documents = count_repository_records(tree, "kb_documents");
  remote.nodes = count_repository_records(tree, "kb_nodes");
  remote.cases = count_repository_records(tree, "investigations");
  for (auto& machine : read_repository_machines(tree)) remote.machines.push_back(std::move(machine.name));
  return remote;
}

// Counts the space's own rows and, if there are documents on this side and a manifest on the
// other, how many documents both have.
ContentSummary summarise_local(sync::DatabaseRunner& database, const std::filesystem::path& data_dir,
                               std::string_view space_id, const std::filesystem::path& tree) {
  ContentSummary local;
  database([&](db::Connection& conn) { count_local_contents(conn, space_id, local); });
  if (local.documents > 0 && std::filesystem::exists(tree / "manifest.json")) {
    // Hashing has to come before listing: a document still without a hash could not be matched and
    // would be missing from the shared count.
    sync::hash_unhashed_documents(database, data_dir, space_id);
    std::vector<std::string> hashes;
    database([&](db::Connection& conn) { list_local_document_hashes(conn, space_id, hashes); });
    local.shared_documents = count_shared_documents(tree, hashes);
  }
  return local;
}

// The two runs, the comparison between them and the join mode's purge.
FirstSyncResult fetch_compare_and_sync(Core& core, GitSyncRequest& request, JoinMode join) {
  const std::filesystem::path tree = request.sync_folder.dir / kRepoFolder;
  // The fetch comes first, so that the tree holds the repository's files when they are counted.
  request.mode = SyncMode::Fetch;
  request.force_import = false;
  run_git_sync_when_free(core, request);

  FirstSyncResult result;
  result.remote = summarise_repository(tree);
  result.local = summarise_local(request.database, request.app_data_dir, request.space_id, tree);
  // Cases do not count as knowledge. A repository with 3 cases but no documents or nodes gives 0 >
  // 0, so no choice is asked for and the sync goes ahead.
  const bool remote_has_knowledge = result.remote->documents + result.remote->nodes > 0;
  const bool local_has_knowledge = result.local->documents + result.local->nodes > 0;
  if (join == JoinMode::Ask && remote_has_knowledge && local_has_knowledge) {
    // Leaving without a report tells the callers that no sync took place, so they neither log a
    // run nor record a success.
    result.needs_choice = true;
    return result;
  }
  // The purges wait until the fetch has succeeded, so that a repository that cannot be reached
  // does not cost the space its local rows.
  if (join == JoinMode::Replace)
    request.database([&](db::Connection& conn) { sync::purge_space_knowledge_rows(conn, request.space_id); });
  if (join == JoinMode::Mirror)
    request.database([&](db::Connection& conn) {
      sync::purge_space_rows(conn, request.space_id, request.app_data_dir, tree);
    });

  request.mode = SyncMode::Sync;
  request.force_import = true;
  result.report = run_git_sync_when_free(core, request);
  return result;
}

}  // namespace

// Used for both sides, although shared_documents is counted for the local one alone.
Json content_summary_json(const ContentSummary& summary) {
  Json out = Json::object();
  out["documents"] = summary.documents;
  out["nodes"] = summary.nodes;
  out["cases"] = summary.cases;
  out["machines"] = summary.machines;
  out["shared_documents"] = summary.shared_documents;
  return out;
}

// Missing parts are written as null instead of being left out, so the four keys are there even
// when a choice is pending and report is null.
Json first_sync_result_json(const FirstSyncResult& result) {
  Json out = Json::object();
  out["needs_choice"] = result.needs_choice;
  out["remote"] = result.remote ? content_summary_json(*result.remote) : Json(nullptr);
  out["local"] = result.local ? content_summary_json(*result.local) : Json(nullptr);
  out["report"] = result.report ? run_report_declared_json(*result.report) : Json(nullptr);
  return out;
}

FirstSyncResult first_sync_after_connect(Core& core, const std::filesystem::path& data_dir, const GitConfig& config,
                                         const SpaceSyncDir& space, const std::optional<std::string>& join,
                                         bool forget_foreign) {
  // An unknown mode is refused before anything is fetched.
  const JoinMode mode = parse_join_mode(join);
  const sync::MachineIdentity machine = sync::load_machine_identity(core, data_dir);
  // A sign-in marked as rejected is not tried again; the mark has to be cleared first, as
  // connect_space does before it saves the configuration.
  if (config.token_rejected_at) throw AppError::other(std::string(kSignInNoLongerAcceptedText));
  std::optional<std::string> token;
  // Only a web remote needs a token; another kind goes on with an empty one.
  if (is_web_remote(config.remote)) {
    token = get_fresh_token(core, data_dir, config.remote);
    if (!token) throw AppError::other(std::string(kNoTokenText));
  }
  GitSyncRequest request = space_sync_request(core, data_dir, space, config, machine, token, SyncMode::Sync);

  FirstSyncResult result;
  try {
    result = fetch_compare_and_sync(core, request, mode);
  } catch (const AppError& error) {
    // The connection is cleared only if the caller asked for it and the message names a foreign
    // repository. The error travels on in either case, so that the failure is still recorded.
    if (forget_foreign && error.display().find(kForeignRepositoryText) != std::string::npos)
      clear_repository_connection(space.dir);
    throw;
  }
  if (result.report) {
    try {
      log_sync_run(core, space.space_id, config.remote, true, SyncMode::Sync, run_report_to_json(*result.report));
    } catch (const std::exception&) {
      // No open database: the sync stands without its history line.
    }
  }
  return result;
}

void record_failed_connect(Core& core, std::string_view space_id, std::string_view remote, const AppError& failure) {
  record_failed_sync(core, space_id, failure.display());
  // An attempt turned away because another sync is running never began, so it gets no failure row
  // in the log, though the status above is set even then.
  if (is_already_running_error(failure) == 1) return;
  Json report = Json::object();
  report["error"] = failure.display();
  try {
    log_sync_run(core, space_id, remote, false, SyncMode::Sync, std::move(report));
  } catch (const std::exception&) {
    // No open database: the status alone tells it, until the process ends.
  }
}

FirstSyncResult connect_and_sync_space(Core& core, std::string_view org_id, const GitConfig& config,
                                       const std::optional<std::string>& join, bool forget_foreign) {
  const auto data_dir = resolve_app_data_dir(core);
  // This check, the folder lookup and the mode check stand outside the try block, so their errors
  // reach the caller without being recorded as a failed sync.
  if (trim_white_space(org_id).empty()) throw AppError::other("No organization is signed in");
  const SpaceSyncDir space = resolve_space_sync_dir(core, data_dir, org_id);
  parse_join_mode(join);  // a mode no page sends is the caller's fault, not a failed sync
  FirstSyncResult result;
  try {
    // The inner try turns other exceptions into AppError, so that the outer handler has one type
    // to record and pass on.
    try {
      result = core.run_blocking(
          [&] { return first_sync_after_connect(core, data_dir, config, space, join, forget_foreign); });
    } catch (const AppError&) {
      throw;
    } catch (const std::exception& e) {
      throw AppError::other(fmt::format("Connect task failed: {}", e.what()));
    }
  } catch (const AppError& failure) {
    // The space stays connected (unless the repository was another space's):
    // its status tells the failure, not an older "Up to date", and so does
    // the sync log, which outlives this process.
    record_failed_connect(core, space.space_id, config.remote, failure);
    throw;
  }
  // While a choice is pending only the fetch has run, so the refusals and the earlier status are
  // left alone.
  if (result.report) {
    reset_sync_refusals(core);
    record_sync_success(core, space.space_id);
  }
  return result;
}

}  // namespace zelt::git_sync
