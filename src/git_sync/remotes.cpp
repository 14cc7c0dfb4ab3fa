#include "git_sync/remotes.h"

#include "core/url.h"
#include "core/utf8_text.h"
#include "git_sync/hosts.h"

namespace zelt::git_sync {

namespace {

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

// Characters on which the URL standard and libgit2 part ways (where the
// authority ends, what a backslash is), or that a reader may drop or map.
bool may_be_read_apart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u >= 0x7F || c == '?' || c == '#' || c == '\\';
}

bool is_plain_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Plain letters, digits, dots and hyphens, or an IPv6 literal in its short
// form (an IPv4-mapped one is written differently by different readers).
bool is_plain_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    for (char c : host.substr(1, host.size() - 2))
      if (!(c == ':' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return host.back() == ']';
  }
  for (char c : host)
    if (!is_plain_name_char(c)) return false;
  return true;
}

std::uint16_t effective_port(const UrlParts& url) {
  if (url.port) return *url.port;
  return url.scheme == "https" ? 443 : 80;
}

}  // namespace

std::string WebRemote::host_and_port() const { return port ? host + ":" + std::to_string(*port) : host; }

std::optional<WebRemote> read_web_remote(std::string_view remote) {
  const std::string_view text = trim_white_space(remote);
  for (char c : text)
    if (may_be_read_apart(c)) return std::nullopt;
  const std::string lowered = ascii_lower(text);
  std::size_t after_scheme = 0;
  if (lowered.starts_with("https://")) after_scheme = 8;
  else if (lowered.starts_with("http://")) after_scheme = 7;
  else return std::nullopt;

  const std::string_view rest = text.substr(after_scheme);
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view raw_path = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  const auto at = authority.rfind('@');
  const std::string_view raw_host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);

  const auto url = parse_url(text);
  if (!url || !url->host || !is_plain_host(*url->host)) return std::nullopt;
  // The text must already be the standard's own writing of host, port and path:
  // whatever the standard would rewrite, another reader may read as written.
  std::string written = *url->host;
  if (!split_host_port(raw_host_port).port.empty() || raw_host_port.ends_with(':'))
    written += ":" + std::to_string(effective_port(*url));
  if (ascii_lower(raw_host_port) != written || raw_path != url->path) return std::nullopt;
  return WebRemote{url->scheme, *url->host, url->port, url->path};
}

bool is_web_remote(std::string_view remote) {
  const std::string r = ascii_lower(trim_white_space(remote));
  return r.starts_with("http://") || r.starts_with("https://");
}

std::string classify_host_kind(std::string_view remote, const HostsConfig& hosts) {
  if (!is_web_remote(remote)) return "share";
  const auto read = read_web_remote(remote);
  if (!read) return "other";
  const std::string github = github_web_host(hosts);
  const HostPort gh = split_host_port(github);
  const std::string port = read->port ? std::to_string(*read->port) : "";
  // Without a port of its own the setting names the host on any port; with
  // one (a test server), only that port.
  auto is_github = [&](std::string_view host) {
    return !gh.host.empty() && host == gh.host && (gh.port.empty() || port == gh.port);
  };
  const std::string_view host = read->host;
  if (is_github(host) || (host.starts_with("www.") && is_github(host.substr(4)))) return "github";
  if (host.find("gitlab") != std::string_view::npos) return "gitlab";
  return "other";
}

std::optional<std::string> https_host(std::string_view remote) {
  const auto read = read_web_remote(remote);
  if (!read || read->scheme != "https") return std::nullopt;
  return read->host_and_port();
}

std::optional<std::string> derive_gitlab_base_url(std::string_view remote) {
  auto host = https_host(remote);
  if (!host) return std::nullopt;
  return "https://" + *host;
}

std::optional<std::pair<std::string, std::string>> split_repository_url(std::string_view address) {
  std::string_view a = trim_white_space(address);
  if (!a.starts_with("https://") && !a.starts_with("http://")) return std::nullopt;
  while (a.ends_with('/')) a.remove_suffix(1);
  const auto read = read_web_remote(a);
  if (!read) return std::nullopt;
  std::string_view path = read->path;
  path.remove_prefix(1);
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
  return std::pair{read->host_and_port(), std::string(path)};
}

}  // namespace zelt::git_sync
