#pragma once
// The remote callbacks of a push that a command drives itself (starting a
// repository over): the credentials of the sync, and the server's refusal of
// each reference kept in a list the command reads once the push is done.
#include <git2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "git_sync/remote/git_credentials.h"

namespace zelt::git_sync {

// Owns what the callbacks point at, so it stays where it was made.
class PushCallbacks {
 public:
  explicit PushCallbacks(GitCredentialsState credentials);
  PushCallbacks(const PushCallbacks&) = delete;
  PushCallbacks& operator=(const PushCallbacks&) = delete;

  const git_remote_callbacks& callbacks() const { return callbacks_; }

 private:
  friend void collect_push_rejections(PushCallbacks& callbacks, std::vector<std::string>& rejections);
  git_remote_callbacks callbacks_;
  GitCredentialsState credentials_;
  std::vector<std::string>* rejections_ = nullptr;
};

// Fresh callbacks whose only callback answers the server's credential
// requests (provide_git_credentials); everything else at libgit2's defaults.
std::unique_ptr<PushCallbacks> push_callbacks_with_credentials(GitCredentialsState credentials);

// From now on each reference the server reports on goes through
// note_push_rejection into `rejections`, which must outlive the push. Replaces
// a list installed before.
void collect_push_rejections(PushCallbacks& callbacks, std::vector<std::string>& rejections);

// A refusal with a message becomes "{reference}: {message}"; one without adds
// nothing. Always 0: the push goes on, and the caller reads the list after it.
int note_push_rejection(std::vector<std::string>& rejections, std::string_view reference, const char* message);

}  // namespace zelt::git_sync
