/*
 * Checks a GitLab token, keeps it in the keychain, and reports the state of a kept one. Signing in
 * runs in a fixed order: normalise the address, check the token with the server, store it, then
 * clean up what an earlier refusal left behind. Both the sign-in and the account query derive the
 * keychain key from the normalised base, so different spellings that normalise alike reach the
 * same entry. An error before or during storing ends the sign-in, while the clean-up of tokens and
 * spaces only logs its failures.
 */
#include "team/gitlab/gitlab_sign_in.h"

#include "core/core.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/git_config_update.h"
#include "git_sync/hosts.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/remotes.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/sign_in_retry.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_refusals.h"
#include "git_sync/gitlab/gitlab_address.h"
#include "git_sync/gitlab/gitlab_client.h"
#include "git_sync/gitlab/gitlab_token_check.h"

namespace zelt::team {

namespace {

// Two kinds share "refused", and a check that failed is "unknown" rather than "refused", so that a
// failure to find out is not shown as a rejected token. The final return covers a value outside
// the listed kinds.
const char* state_of(const git_sync::GitlabTokenCheck& check) {
  switch (check.kind) {
    case git_sync::GitlabTokenCheck::Kind::Valid: return "ok";
    case git_sync::GitlabTokenCheck::Kind::NotAccepted:
    case git_sync::GitlabTokenCheck::Kind::Refused: return "refused";
    case git_sync::GitlabTokenCheck::Kind::MissingScope: return "scope";
    case git_sync::GitlabTokenCheck::Kind::Failed: return "unknown";
  }
  return "unknown";
}

// An AppError already carries a sentence for the user and passes through unchanged; any other
// exception is replaced by a general one.
void keep_token(Core& core, std::string_view key, std::string_view token) {
  try {
    core.run_blocking([&] { git_sync::write_keychain_secret(core, key, token); });
  } catch (const AppError&) {
    throw;
  } catch (...) {
    throw AppError::other("Could not keep the token.");
  }
}

// Once the token is kept, what follows only tidies up: nothing of it may turn
// the sign-in into a failure.
template <class F>
void tidy(Core& core, std::string_view what, F&& step) {
  // Both handlers swallow the exception after logging it, so the caller carries on with its next
  // step.
  try {
    core.run_blocking(std::forward<F>(step));
  } catch (const std::exception& e) {
    core.log().warn(git_sync::kTeamGitlabLogTarget, "gitlab: after the sign-in, {} failed: {}", what, e.what());
  } catch (...) {
    core.log().warn(git_sync::kTeamGitlabLogTarget, "gitlab: after the sign-in, {} failed", what);
  }
}

}  // namespace

Json GitlabAccount::to_json() const {
  Json out = Json::object();
  out["host"] = host;
  out["username"] = username ? Json(*username) : Json(nullptr);
  out["state"] = state;
  return out;
}

GitlabAccount gitlab_sign_in(Core& core, std::string_view host, std::string_view token, SignInNeed need,
                             const std::optional<std::string>& remote) {
  const std::string base = git_sync::normalize_gitlab_address(host, core.config().hosts);
  const std::string_view trimmed = trim_white_space(token);
  if (trimmed.empty()) throw AppError::other("Paste the token GitLab showed you.");
  // The check comes before the keychain is written, so a token that fails it does not replace one
  // kept earlier. Only the Manage need asks for the stricter check.
  git_sync::GitlabTokenCheck check = git_sync::check_gitlab_token(core, base, trimmed, need == SignInNeed::Manage);
  if (check.kind != git_sync::GitlabTokenCheck::Kind::Valid)
    throw AppError::other(git_sync::describe_gitlab_token_problem(check, base));
  const auto data_dir = resolve_app_data_dir(core);
  const std::string key = git_sync::format_gitlab_sign_in_key(base);
  keep_token(core, key, trimmed);
  core.log().info(git_sync::kTeamGitlabLogTarget, "gitlab: kept a sign-in for {}", git_sync::gitlab_short_name(base));

  // A remote on another server keeps its own token: the new sign-in does not cover it. When the
  // bases match, the separate entry goes, so the repository falls back to the server's sign-in.
  if (remote && git_sync::derive_gitlab_base_url(*remote) == base)
    tidy(core, "forgetting the repository's own token", [&] { forget_remote_own_token(core, *remote); });
  tidy(core, "releasing the refused spaces", [&] { release_refused_spaces(core, data_dir, key); });
  git_sync::reset_sync_refusals(core);
  // The retry comes last, after the steps that clear the spaces' marks and the refusal count, so
  // that it does not start while they are still in place.
  git_sync::retry_spaces_after_sign_in(core);
  // For a valid token the check's text is the user name.
  return GitlabAccount{base, std::move(check.text), "ok"};
}

GitlabAccount gitlab_account(Core& core, std::string_view host, SignInNeed need) {
  const std::string base = git_sync::normalize_gitlab_address(host, core.config().hosts);
  (void)resolve_app_data_dir(core);
  const std::string key = git_sync::format_gitlab_sign_in_key(base);
  std::optional<std::string> kept;
  // A keychain that cannot be read counts as holding nothing, so the answer is "none" instead of
  // an error.
  try {
    kept = core.run_blocking([&] { return git_sync::read_keychain_secret(core, key); });
  } catch (...) {
    kept.reset();
  }
  if (!kept) return GitlabAccount{base, std::nullopt, "none"};
  git_sync::GitlabTokenCheck check = git_sync::check_gitlab_token(core, base, *kept, need == SignInNeed::Manage);
  std::optional<std::string> username;
  // The text is taken as a user name only for a valid token; for the other kinds the name stays
  // empty and the state alone tells the result.
  if (check.kind == git_sync::GitlabTokenCheck::Kind::Valid) username = std::move(check.text);
  return GitlabAccount{base, std::move(username), state_of(check)};
}

void forget_remote_own_token(Core& core, std::string_view remote) {
  const auto& hosts = core.config().hosts;
  const std::string key = git_sync::derive_sign_in_key(remote, hosts);
  // An entry under GitHub's web address is left alone. The next line then requires the remote to
  // give a GitLab sign-in key before anything is deleted.
  if (key == git_sync::github_web_address(hosts)) return;
  if (git_sync::derive_gitlab_sign_in_key(remote, hosts)) git_sync::delete_keychain_secret(core, key);
}

void release_refused_spaces(Core& core, const std::filesystem::path& data_dir, std::string_view sign_in_key) {
  for (const auto& space : git_sync::list_sync_dirs(data_dir)) {
    // The try block sits inside the loop, so one space whose configuration cannot be saved does
    // not keep the later ones from being released.
    try {
      git_sync::update_git_config(core, space.dir, [&](git_sync::GitConfig& config) {
        // The derived key is optional, and an empty one compares unequal to any key, so a remote
        // that gives none is skipped too. Returning false reports that nothing changed.
        if (git_sync::derive_gitlab_sign_in_key(config.remote, core.config().hosts) != sign_in_key) return false;
        if (!config.token_rejected_at) return false;
        config.token_rejected_at.reset();
        // The remote has just been matched to a GitLab sign-in key, so "other" can be made
        // precise; any different kind stays as it is.
        if (config.host_kind == "other") config.host_kind = "gitlab";
        return true;
      });
    } catch (const std::exception& e) {
      core.log().warn(git_sync::kTeamGitlabLogTarget, "gitlab: could not save a space's sync configuration: {}", e.what());
    }
  }
}

}  // namespace zelt::team
