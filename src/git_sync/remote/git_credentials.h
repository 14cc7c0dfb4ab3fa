#pragma once
// The user name and token given to libgit2 when the repository's server asks
// for them, one state per fetch or push. The token goes only to the configured
// remote's own scheme, host and port (libgit2 1.5 asks again after a redirect
// to another port of the same host, even when told to follow none), and a
// server that refuses it twice gets no third try.
#include <git2.h>

#include <optional>
#include <string>

namespace zelt::git_sync {

struct GitCredentialsState {
  std::string remote;               // the configured remote's address
  std::string username;             // `username` of the configuration, possibly empty
  std::optional<std::string> token;
  unsigned requests = 0;            // requests answered so far in this operation
};

// Answers one request of libgit2 (0 and `*out`), or fails (-1) with
// "The repository rejected the stored sign-in." after two answered requests,
// or "no credentials available for this remote"; the failures carry the class
// `describe_git_error` passes on unchanged.
int provide_git_credentials(GitCredentialsState& state, git_credential** out, const char* url,
                            const char* username_from_url, unsigned int allowed_types);

// libgit2's credentials callback over a GitCredentialsState payload.
int git_credentials_callback(git_credential** out, const char* url, const char* username_from_url,
                             unsigned int allowed_types, void* payload);

}  // namespace zelt::git_sync
