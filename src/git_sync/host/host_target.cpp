/*
 * Turns a repository address plus a host kind into a HostTarget, and a HostTarget into the names
 * shown in messages. team_host_target is the way in: for GitLab it relies on the shared URL
 * helpers, for GitHub on github_owner_and_repo, which parses strictly against the configured web
 * host. An address that does not fit gives none rather than an error, so the caller decides what a
 * missing target means.
 */
#include "git_sync/host/host_target.h"

#include <vector>

#include "core/utf8_text.h"
#include "git_sync/hosts.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool is_name_segment(std::string_view segment) {
  // Dot segments are refused because URL handling may resolve "." and ".." as path steps, and an
  // address built from such a name would then point to another resource.
  if (segment.empty() || segment == "." || segment == "..") return false;
  for (char c : segment)
    if (!is_name_char(c)) return false;
  return true;
}

std::string without_api_slash(std::string_view base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base);
}

}  // namespace

std::optional<std::pair<std::string, std::string>> github_owner_and_repo(std::string_view address,
                                                                         const HostsConfig& hosts) {
  const std::string web_host = git_sync::github_web_host(hosts);
  if (web_host.empty()) return std::nullopt;
  const std::string_view trimmed = trim_white_space(address);
  // The prefix is compared in the lowered copy but cut from the original; ASCII lowering keeps the
  // length, so the offset fits both, and owner and repository keep their case.
  const std::string lower = ascii_lower(trimmed);
  std::string_view rest;
  for (const std::string& prefix : {"https://" + web_host + "/", "https://www." + web_host + "/"}) {
    if (lower.starts_with(prefix)) {
      rest = trimmed.substr(prefix.size());
      break;
    }
  }
  if (rest.empty()) return std::nullopt;
  while (rest.ends_with('/')) rest.remove_suffix(1);
  // Slashes go first so that ".git" stands at the end: "Acme/app.git/" becomes "Acme/app.git",
  // then "Acme/app", which splits into "Acme" and "app".
  if (rest.size() > 3 && rest.ends_with(".git")) rest.remove_suffix(4);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view owner = rest.substr(0, slash);
  const std::string_view repo = rest.substr(slash + 1);
  if (repo.find('/') != std::string_view::npos) return std::nullopt;
  if (!is_name_segment(owner) || !is_name_segment(repo)) return std::nullopt;
  return std::pair{std::string(owner), std::string(repo)};
}

std::optional<HostTarget> team_host_target(std::string_view remote, std::string_view host_kind,
                                           const HostsConfig& hosts) {
  if (host_kind == "gitlab") {
    auto base = git_sync::derive_gitlab_base_url(remote);
    auto split = git_sync::split_repository_url(remote);
    if (!base || !split) return std::nullopt;
    return GitlabHostTarget{*base, split->second};
  }
  if (host_kind == "github") {
    auto named = github_owner_and_repo(remote, hosts);
    if (!named) return std::nullopt;
    return GithubHostTarget{without_api_slash(hosts.github_api), named->first, named->second,
                            git_sync::github_web_host(hosts)};
  }
  return std::nullopt;
}

std::string host_display_name(const HostTarget& target) {
  if (const auto* gitlab = std::get_if<GitlabHostTarget>(&target)) {
    std::string_view name = gitlab->api_base;
    while (name.starts_with("https://")) name.remove_prefix(8);
    while (name.starts_with("http://")) name.remove_prefix(7);
    return std::string(name);
  }
  return std::get<GithubHostTarget>(target).web_host;
}

std::string host_project_label(const HostTarget& target) {
  if (const auto* gitlab = std::get_if<GitlabHostTarget>(&target)) return gitlab->project_path;
  const auto& github = std::get<GithubHostTarget>(target);
  return github.owner + "/" + github.repo;
}

}  // namespace zelt::git_sync
