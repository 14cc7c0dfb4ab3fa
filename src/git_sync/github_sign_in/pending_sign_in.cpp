/*
 * Keeps at most one pending sign-in per core, in state that is reached only through the four
 * functions below. Each locks the mutex for its own access, so device-flow polls and the commands
 * that use the result may run on different threads.
 */
#include "git_sync/github_sign_in/pending_sign_in.h"

#include <mutex>
#include <utility>

#include "core/core.h"

namespace zelt::git_sync {

namespace {

// `GITHUB_SIGN_IN_STATE`, one per core.
struct GithubSignInState {
  std::mutex mutex;
  std::optional<PendingGithubSignIn> pending;
};

GithubSignInState& sign_in_state(Core& core) { return core.state<GithubSignInState>(); }

}  // namespace

void set_pending_github_sign_in(Core& core, PendingGithubSignIn pending) {
  auto& state = sign_in_state(core);
  std::lock_guard lock(state.mutex);
  state.pending = std::move(pending);
}

std::optional<PendingGithubSignIn> take_pending_github_sign_in(Core& core) {
  auto& state = sign_in_state(core);
  std::lock_guard lock(state.mutex);
  // Takes the value and empties the slot under one lock, so two callers cannot both get the same
  // sign-in. Moving out of the optional alone would leave it holding a moved-from value.
  return std::exchange(state.pending, std::nullopt);
}

std::optional<PendingGithubSignIn> peek_pending_github_sign_in(Core& core) {
  auto& state = sign_in_state(core);
  std::lock_guard lock(state.mutex);
  return state.pending;
}

void clear_pending_github_sign_in(Core& core) {
  auto& state = sign_in_state(core);
  std::lock_guard lock(state.mutex);
  state.pending.reset();
}

}  // namespace zelt::git_sync
