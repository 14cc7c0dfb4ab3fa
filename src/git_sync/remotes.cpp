#include "git_sync/remotes.h"

#include "core/utf8_text.h"
#include "git_sync/hosts.h"

namespace zelt::git_sync {

namespace {

std::string normalized(std::string_view remote) { return ascii_lower(trim_white_space(remote)); }

struct HostPort {
  std::string_view host;
  std::string_view port;  // empty: none
};

// "host:port", "[v6]:port" or a bare host.
HostPort split_host_port(std::string_view authority) {
  std::size_t colon = std::string_view::npos;
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':')
      colon = close + 1;
  } else {
    colon = authority.find(':');
  }
  if (colon == std::string_view::npos) return {authority, {}};
  return {authority.substr(0, colon), authority.substr(colon + 1)};
}

std::string_view after_user_part(std::string_view authority) {
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  return authority;
}

}  // namespace

bool is_web_remote(std::string_view remote) {
  const std::string r = normalized(remote);
  return r.starts_with("http://") || r.starts_with("https://");
}

std::string classify_host_kind(std::string_view remote, const HostsConfig& hosts) {
  const std::string r = normalized(remote);
  std::string_view rest;
  if (r.starts_with("https://")) rest = std::string_view(r).substr(8);
  else if (r.starts_with("http://")) rest = std::string_view(r).substr(7);
  else return "share";
  const HostPort at = split_host_port(after_user_part(rest.substr(0, rest.find('/'))));
  const std::string github = github_web_host(hosts);
  const HostPort gh = split_host_port(github);
  // Without a port of its own the setting names the host on any port; with
  // one (a test server), only that port.
  auto is_github = [&](std::string_view host) {
    return !gh.host.empty() && host == gh.host && (gh.port.empty() || at.port == gh.port);
  };
  if (is_github(at.host) || (at.host.starts_with("www.") && is_github(at.host.substr(4)))) return "github";
  if (at.host.find("gitlab") != std::string_view::npos) return "gitlab";
  return "other";
}

std::optional<std::string> https_host(std::string_view remote) {
  std::string_view r = trim_white_space(remote);
  if (r.size() < 8 || ascii_lower(r.substr(0, 8)) != "https://") return std::nullopt;
  std::string_view rest = r.substr(8);
  std::string host = ascii_lower(after_user_part(rest.substr(0, rest.find('/'))));
  if (host.ends_with(":443")) host.resize(host.size() - 4);
  if (host.empty()) return std::nullopt;
  return host;
}

std::optional<std::string> derive_gitlab_base_url(std::string_view remote) {
  auto host = https_host(remote);
  if (!host) return std::nullopt;
  return "https://" + *host;
}

std::optional<std::pair<std::string, std::string>> split_repository_url(std::string_view address) {
  std::string_view a = trim_white_space(address);
  while (a.ends_with('/')) a.remove_suffix(1);
  if (a.starts_with("https://")) a.remove_prefix(8);
  else if (a.starts_with("http://")) a.remove_prefix(7);
  else return std::nullopt;
  const auto slash = a.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = after_user_part(a.substr(0, slash));
  std::string_view path = a.substr(slash + 1);
  if (path.ends_with(".git")) path.remove_suffix(4);
  int segments = 0;
  for (std::size_t start = 0; start <= path.size();) {
    const auto end = path.find('/', start);
    const auto piece = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty()) ++segments;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (segments < 2) return std::nullopt;
  return std::pair{std::string(host), std::string(path)};
}

}  // namespace zelt::git_sync
