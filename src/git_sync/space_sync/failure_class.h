#pragma once
// How a failed sync is retried: the kind of failure (from its sentence) and
// how long the automatic sync waits before trying the space again.
#include <chrono>
#include <string>
#include <string_view>

namespace zelt::git_sync {

struct FailureClass {
  std::string state;  // "retry", "offline" or "attention"
  std::chrono::seconds delay{0};
  bool operator==(const FailureClass&) const = default;
};

// By the display text, ASCII letters lower-cased: "sign-in still works" →
// retry after 600 s; "could not reach", "resolve", "timed out", "connection" or
// "network" → offline, 600 s; anything else, the empty text too → attention,
// 3600 s.
FailureClass classify_sync_failure(std::string_view error_text);

// The sentence a failure is kept as for the status: an offline one behind
// "Could not reach the repository: " (once: git's own sentence for an
// unreachable server already begins so), any other unchanged.
std::string failure_sentence(std::string_view error_text);

}  // namespace zelt::git_sync
