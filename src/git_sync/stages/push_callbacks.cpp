/*
 * Builds the callback table that libgit2 calls during a push and leads each call back to the
 * PushCallbacks object through the payload pointer. The rejection list must be installed before
 * the table is copied into push options, or the copy lacks that callback.
 */
#include "git_sync/stages/push_callbacks.h"

#include <fmt/format.h>

namespace zelt::git_sync {

PushCallbacks::PushCallbacks(GitCredentialsState credentials) : credentials_(std::move(credentials)) {
  git_remote_init_callbacks(&callbacks_, GIT_REMOTE_CALLBACKS_VERSION);
  // Copies of the table keep this address, so the object must outlive any push that uses one.
  callbacks_.payload = this;
  callbacks_.credentials = [](git_credential** out, const char* url, const char* user, unsigned allowed, void* p) {
    return provide_git_credentials(static_cast<PushCallbacks*>(p)->credentials_, out, url, user, allowed);
  };
}

std::unique_ptr<PushCallbacks> push_callbacks_with_credentials(GitCredentialsState credentials) {
  return std::make_unique<PushCallbacks>(std::move(credentials));
}

void collect_push_rejections(PushCallbacks& callbacks, std::vector<std::string>& rejections) {
  callbacks.rejections_ = &rejections;
  callbacks.callbacks_.push_update_reference = [](const char* refname, const char* status, void* p) {
    auto* self = static_cast<PushCallbacks*>(p);
    return note_push_rejection(*self->rejections_, refname ? refname : "", status);
  };
}

int note_push_rejection(std::vector<std::string>& rejections, std::string_view reference, const char* message) {
  // libgit2 passes a null message for a reference the server accepted.
  if (message) rejections.push_back(fmt::format("{}: {}", reference, message));
  return 0;
}

}  // namespace zelt::git_sync
