#include "git_sync/remote/git_credentials.h"

#include "core/url.h"
#include "core/utf8_text.h"
#include "git_sync/git_errors.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

int refuse(const char* text) {
  git_error_set_str(kOwnGitErrorClass, text);
  return -1;
}

std::uint16_t effective_port(const UrlParts& url) {
  if (url.port) return *url.port;
  return url.scheme == "https" ? 443 : url.scheme == "http" ? 80 : 0;
}

// Same scheme, host and port as the remote's one reading: the only place the
// token may go. A remote that readers could part on has no such place.
bool same_origin(std::string_view asked, std::string_view remote) {
  const auto r = read_web_remote(remote);
  if (!r) return false;
  const std::uint16_t remote_port = r->port ? *r->port : r->scheme == "https" ? 443 : 80;
  if (r->host.starts_with('[')) {
    // libgit2 1.5 writes an IPv6 host without its brackets ("https://::1:8443/x"),
    // which no URL reader takes: compare the text with that writing of the remote.
    std::string written = r->scheme + "://" + r->host.substr(1, r->host.size() - 2);
    if (r->port) written += ":" + std::to_string(*r->port);
    if (asked.starts_with(written) && (asked.size() == written.size() || asked[written.size()] == '/'))
      return true;
  }
  const auto a = parse_url(asked);
  if (!a || !a->host) return false;
  return a->scheme == r->scheme && ascii_lower(*a->host) == r->host && effective_port(*a) == remote_port;
}

}  // namespace

int provide_git_credentials(GitCredentialsState& state, git_credential** out, const char* url,
                            const char* username_from_url, unsigned int allowed_types) {
  if (state.requests >= 2) return refuse("The repository rejected the stored sign-in.");
  if (!url || !same_origin(url, state.remote)) return refuse("no credentials available for this remote");
  ++state.requests;
  if ((allowed_types & GIT_CREDENTIAL_USERPASS_PLAINTEXT) && state.token) {
    std::string user(trim_white_space(state.username));
    if (user.empty() && username_from_url && *username_from_url) user = username_from_url;
    if (user.empty()) user = "git";
    if (git_credential_userpass_plaintext_new(out, user.c_str(), state.token->c_str()) < 0) return -1;
    return 0;
  }
  if (allowed_types & GIT_CREDENTIAL_DEFAULT) return git_credential_default_new(out) < 0 ? -1 : 0;
  return refuse("no credentials available for this remote");
}

int git_credentials_callback(git_credential** out, const char* url, const char* username_from_url,
                             unsigned int allowed_types, void* payload) {
  return provide_git_credentials(*static_cast<GitCredentialsState*>(payload), out, url, username_from_url,
                                 allowed_types);
}

}  // namespace zelt::git_sync
