/*
 * Takes a pasted repository address through to a team space on this computer. join_team_space runs
 * the steps in order: it cleans and checks the address, finds a token, questions the host, clones
 * into a temporary folder, decides the role, and only then lets place_joined_space move the clone
 * in and write configuration and rows. Refusals are thrown as AppError, mostly before anything of
 * the space is kept. Only the placing step holds JoinLock, so clones may overlap while their
 * results are put in place one at a time.
 */
#include "git_sync/join/join_space.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/ids.h"
#include "core/utf8_text.h"
#include "git_sync/commit_author.h"
#include "git_sync/connect/remote_address.h"
#include "git_sync/connect/repository_visibility.h"
#include "git_sync/connect/team_host.h"
#include "git_sync/connect/typed_token.h"
#include "git_sync/github_renewal.h"
#include "git_sync/github_sign_in/github_account.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/join/join_address.h"
#include "git_sync/join/join_task.h"
#include "git_sync/join/joined_rows.h"
#include "git_sync/join/team_clone.h"
#include "git_sync/rejected_sign_in_marks.h"
#include "git_sync/run/repository_description.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_markers.h"
#include "git_sync/sync_refusals.h"
#include "sync/space/machine_identity.h"
#include "sync/space/sync_states.h"
#include "sync/tree/sync_tree.h"
#include "git_sync/host/host_access.h"
#include "git_sync/host/host_failure.h"
#include "git_sync/host/host_target.h"

namespace zelt::git_sync {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUnusableSpace = "The repository names a space Zelt cannot use.";

// Placing a clone and writing its rows, one join at a time: two joins of one
// address would otherwise both find no configuration, and the second would
// remove the repository the first had just moved in.
struct JoinLock {
  std::mutex mutex;
};

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

// Text made only of spaces and slashes comes out empty, which join_team_space answers by asking
// for the address.
std::string trimmed_address(std::string_view remote) {
  std::string_view text = trim_white_space(remote);
  while (text.ends_with('/')) text.remove_suffix(1);
  return std::string(text);
}

// The pending GitHub sign-in is kept for this repository as the join begins.
void keep_pending_github_sign_in(Core& core, const fs::path& data_dir, const std::string& remote) {
  const auto pending = take_pending_github_sign_in(core);
  if (!pending) return;
  // Storing comes before the two resets: if the write throws, the earlier refusals and rejected
  // marks still stand, because no new sign-in has replaced the old one.
  run_join_task(core, [&] { write_stored_sign_in(core, remote, pending->sign_in); });
  reset_sync_refusals(core);
  run_join_task(core, [&] { clear_rejected_sign_in_marks(core, data_dir, remote); });
}

std::optional<std::string> join_token(Core& core, const fs::path& data_dir, const std::string& remote,
                                      const std::optional<std::string>& typed) {
  // A typed token wins over a stored one and is kept at once, before the host has been asked about
  // it; a blank one counts as not typed.
  if (typed && !is_blank(*typed)) {
    std::string token(trim_white_space(*typed));
    run_join_task(core, [&] { store_typed_token(core, remote, token); });
    return token;
  }
  try {
    // Any failure to get a stored token becomes none, which join_team_space turns into a request
    // to sign in or enter a token.
    return core.run_blocking([&] { return get_fresh_token(core, data_dir, remote); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The account's role as the host tells it; none when the host gave no word.
std::optional<sync::SpaceRole> ask_host_about_me(Core& core, const std::string& remote, const std::string& kind,
                                                 const std::string& token) {
  const auto target = team_host_target(remote, kind, core.config().hosts);
  if (!target) return std::nullopt;
  const auto answer = check_my_host_access(core, *target, token);
  if (const auto* failure = std::get_if<HostCheckFailure>(&answer)) {
    // Only these two failures end the join. Any other one leaves the role unknown and the join
    // goes on, with decide_joined_role then holding an "owner" down to "member".
    if (failure->kind == HostCheckFailure::Kind::NoAccess ||
        failure->kind == HostCheckFailure::Kind::SignedOut)
      throw AppError::other(describe_host_failure(*failure));
    return std::nullopt;
  }
  const auto& access = std::get<HostAccess>(answer);
  // An answer without a role is not the same as no answer: the host was asked successfully and
  // gives this account no role, so the join stops here instead of returning none.
  if (!access.role)
    throw AppError::other(fmt::format(
        "The team's host no longer lists you in this project ({} on {}). Ask your administrator for access to it, "
        "then try again.",
        host_project_label(*target), host_display_name(*target)));
  return access.role;
}

// The login is helpful but not required: when it is empty, the configuration uses "git" as user
// name and the member row keeps the login it already had.
std::string github_login_or_empty(Core& core, const std::string& token) {
  try {
    return fetch_github_login(core, token);
  } catch (const std::exception&) {
    return {};
  }
}

GitConfig joined_space_config(Core& core, const fs::path& data_dir, std::string remote, const std::string& kind,
                              const std::string& login) {
  const auto machine = run_join_task(core, [&] { return sync::load_machine_identity(core, data_dir); });
  GitConfig config;
  config.remote = std::move(remote);
  config.transport = "https";
  config.branch = "main";
  // Read as a chain: GitLab gives "oauth2", GitHub with a known login gives that login, and
  // everything else, including GitHub without a login, gives "git".
  config.username = kind == "gitlab" ? "oauth2" : kind == "github" && !login.empty() ? login : "git";
  fill_blank_commit_author(config, machine, core.config().hosts.author_mail_domain);
  config.include = {.documents = true, .chats = true, .attachments = true};
  config.auto_sync = true;
  config.connected_at = now_iso(core);
  config.host_kind = kind;
  return config;
}

// The .join-<uuid> folder goes on every way out.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(fs::path dir) : dir_(std::move(dir)) {}
  ~TemporaryFolder() {
    // The error_code form reports a failed removal here instead of throwing; an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Called under JoinLock and only when the space has no configuration, so a repository folder found
// here belongs to no recorded connection. It is removed first because a folder cannot be renamed
// onto one that has content.
void move_clone_into_place(const fs::path& clone, const SpaceSyncDir& space) {
  const fs::path repo = space.dir / kRepoFolder;
  std::error_code ignored;
  fs::remove_all(repo, ignored);
  std::error_code ec;
  fs::create_directories(space.dir, ec);
  if (!ec) fs::rename(clone, repo, ec);
  if (ec) throw AppError::other(fmt::format("Could not keep the team's repository on this computer: {}", ec.message()));
}

// Whether the first sync is still to run: false when the space already was on
// this same repository.
bool place_joined_space(Core& core, const fs::path& clone, const SpaceSyncDir& space, const GitConfig& config,
                        const JoinedSpaceRows& rows) {
  // Held until the rows are written, so that the check for an existing configuration and
  // everything decided from it stay one step.
  std::lock_guard lock(core.state<JoinLock>().mutex);
  const auto existing = load_git_config(space.dir);
  if (existing) {
    // On the same repository only the rows are refreshed; the repository already in place stays,
    // and the new clone goes away with its temporary folder.
    if (!same_repository(existing->remote, config.remote))
      throw AppError::other(
          "This team space is already on this computer, connected to another repository. Its address is in the "
          "space's sync card.");
    record_joined_space(core, rows);
    return false;
  }
  move_clone_into_place(clone, space);
  try {
    write_marker(space.dir, kNoBaseMarker, "");
  } catch (const std::exception&) {
    // Without the marker the first sync still merges; nothing else reads it here.
  }
  // Saved only after the clone is in place, since this configuration is what a later join looks
  // for. If the move fails, the next join finds none and starts afresh.
  save_git_config(space.dir, config);
  try {
    record_joined_space(core, rows);
  } catch (...) {
    // The rows can be refused, for instance when the signed-in account has changed. Undoing the
    // connection keeps the space from staying configured without its membership; the first error
    // is then passed on.
    clear_repository_connection(space.dir);
    throw;
  }
  return true;
}

}  // namespace

JoinedSpace join_team_space(Core& core, const JoinSpaceRequest& request) {
  const auto person = sync::get_context_org(core);
  if (!person) throw AppError::other("No one is signed in");
  const auto data_dir = resolve_app_data_dir(core);

  const std::string remote = normalize_github_address(trimmed_address(request.remote), core.config().hosts);
  if (remote.empty()) throw AppError::other("Paste the address of the team's repository");
  // Said before the general address rule: an invitation's look-alike letters deserve their own sentence.
  if (has_look_alike_host(remote))
    throw AppError::other(
        "The server's name in that address has letters that only look like plain ones. Ask whoever sent it for the "
        "address as their server is really called.");
  check_remote_address(remote);
  const std::string kind = run_join_task(core, [&] { return host_kind_for_remote(core, remote); });

  // Must come before join_token, which looks up the sign-in stored for this same address.
  if (kind == "github") keep_pending_github_sign_in(core, data_dir, remote);
  const auto token = join_token(core, data_dir, remote, request.token);
  if (!token) throw AppError::other(kind == "github" ? "Sign in with GitHub first" : "Enter a token for this repository");

  // From here the confirmed kind replaces the first one, which only chose how to sign in. The host
  // checks run before the clone, so a refusal costs no download.
  const std::string confirmed = check_team_host(core, remote, kind, token);
  const auto visibility = check_repository_visibility(core, remote, token);
  // Only a Public verdict refuses; with any other the join continues.
  if (visibility.verdict == VisibilityAnswer::Verdict::Public) throw AppError::other(visibility.sentence);
  const auto host_role = ask_host_about_me(core, remote, confirmed, *token);
  const std::string login = confirmed == "github" ? github_login_or_empty(core, *token) : std::string();

  const GitConfig config = joined_space_config(core, data_dir, remote, confirmed, login);
  // The fresh id keeps overlapping joins out of each other's clones, as JoinLock is not held yet.
  // The object must outlive the placing step, which renames the clone out of this folder.
  const TemporaryFolder temporary(team_sync_root(data_dir) / (".join-" + new_uuid()));
  const fs::path clone_dir = temporary.dir() / kRepoFolder;
  const TeamClone clone =
      run_join_task(core, [&] { return clone_team_repository(core, clone_dir, config, token, *person); });

  const std::string& space_id = clone.space.space_id;
  // The id comes from the repository's content, so its form is checked before a folder and
  // database rows are made from it.
  if (!is_uuid_text(space_id) || space_id == *person) throw AppError::other(std::string(kUnusableSpace));
  run_join_task(core, [&] { check_repository_manifest(sync::SyncTree(clone_dir), space_id, true); });
  // A space unknown to this computer, or one whose kind cannot be read, gives none and passes this
  // test.
  if (read_space_kind(core, space_id) == "personal") throw AppError::other(std::string(kUnusableSpace));
  const SpaceSyncDir space = build_space_sync_dir(data_dir, space_id, true);

  const std::string now = now_iso(core);
  // Read before record_joined_space rewrites the row, which clears the leave stamp that the role
  // decision needs.
  const auto prior = read_member_row(core, space_id, *person);
  const JoinedSpaceRows rows{*person, clone.space, decide_joined_role(prior, clone.member, now, host_role),
                             std::string(trim_white_space(request.display_name)),
                             login.empty() ? std::nullopt : std::optional<std::string>(login)};

  const bool first_sync =
      run_join_task(core, [&] { return place_joined_space(core, clone_dir, space, config, rows); });
  JoinedSpace joined{space_id, clone.space.name, {}};
  // JoinLock was released when place_joined_space returned, so a long first sync does not hold up
  // other joins.
  if (first_sync) joined.outcome = connect_and_sync_space(core, space_id, config, std::string("add"), true);
  return joined;
}

Json joined_space_json(const JoinedSpace& joined) {
  Json out = Json::object();
  out["space_id"] = joined.space_id;
  out["name"] = joined.name;
  out["outcome"] = first_sync_result_json(joined.outcome);
  return out;
}

}  // namespace zelt::git_sync
