/*
 * Decides whether a team space may live at an address. A kind already known is settled without the
 * network, while "other" is put to the server as a GitLab token check.
 */
#include "git_sync/connect/team_host.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/remotes.h"
#include "git_sync/gitlab/gitlab_token_check.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kTeamHostText =
    "A team space lives on GitLab or GitHub, where the team's people are managed, and this address is neither. A "
    "personal space can sync to any https git server.";

}  // namespace

void require_team_host_kind(std::string_view kind) {
  if (kind == "github" || kind == "gitlab") return;
  throw AppError::other(std::string(kTeamHostText));
}

std::string check_team_host(Core& core, std::string_view remote, std::string_view kind,
                            const std::optional<std::string>& token) {
  if (kind != "other") {
    require_team_host_kind(kind);
    return std::string(kind);
  }
  const auto base = derive_gitlab_base_url(remote);
  // Without a usable token or a base address there is nothing to ask, so this throws before the
  // dereferences below.
  if (!token || trim_white_space(*token).empty() || !base) throw AppError::other(std::string(kTeamHostText));
  const auto check = check_gitlab_token(core, *base, trim_white_space(*token), false);
  if (check.kind == GitlabTokenCheck::Kind::Valid) return "gitlab";
  // The server's own answer is appended, so a mistyped token can be told from a wrong host.
  throw AppError::other(fmt::format("{} Asked as a GitLab, the server said: {}", kTeamHostText,
                                    describe_gitlab_token_problem(check, *base)));
}

}  // namespace zelt::git_sync
