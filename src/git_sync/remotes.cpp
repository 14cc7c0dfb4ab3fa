#include "git_sync/remotes.h"

#include "core/utf8_text.h"

namespace zelt::git_sync {

namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string normalized(std::string_view remote) { return ascii_lower(trim_white_space(remote)); }

}  // namespace

bool is_web_remote(std::string_view remote) {
  const std::string r = normalized(remote);
  return r.starts_with("http://") || r.starts_with("https://");
}

std::string classify_host_kind(std::string_view remote, std::string_view github_web_host) {
  const std::string r = normalized(remote);
  std::string_view rest;
  if (r.starts_with("https://")) rest = std::string_view(r).substr(8);
  else if (r.starts_with("http://")) rest = std::string_view(r).substr(7);
  else return "share";
  std::string_view authority = rest.substr(0, rest.find('/'));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host = authority.substr(0, authority.find(':'));
  const std::string github = ascii_lower(github_web_host);
  if (host == github || host == "www." + github) return "github";
  if (host.find("gitlab") != std::string_view::npos) return "gitlab";
  return "other";
}

}  // namespace zelt::git_sync
