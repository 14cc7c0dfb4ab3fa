#include "git_sync/run/push_retries.h"

#include <algorithm>

#include "core/core.h"
#include "git_sync/sync_jitter.h"

namespace zelt::git_sync {

namespace {

// The ceiling of the pause before the try numbered `attempt` (the third try is 3).
std::chrono::milliseconds pause_ceiling(const PushBudget& budget, int attempt) {
  auto ceiling = budget.first_pause;
  for (int n = 3; n < attempt && ceiling < budget.longest_pause; ++n) ceiling *= 2;
  return std::min(ceiling, budget.longest_pause);
}

}  // namespace

ContendedPush push_through_contention(Core& core, git_repository* repo, const GitConfig& config,
                                      const std::optional<std::string>& token, const GitNetwork& network,
                                      const PushRetryRun& run, const git_signature* signature,
                                      const PushBudget& budget) {
  ContendedPush outcome;
  outcome.tries = 1;
  try {
    push_branch(repo, config, token, network);
    outcome.pushed = true;
    return outcome;
  } catch (const AppError& error) {
    outcome.first_error = error;
  }

  const auto refused_at = core.clock().monotonic_now();
  // Refusals in a row that no newer commit explained: one is often a push
  // still landing (its ref locked, not yet moved), two are no race.
  int unexplained = 0;
  for (int attempt = 2; attempt <= budget.tries; ++attempt) {
    // The first catch-up goes at once: most refusals are one other push.
    if (attempt > 2) {
      const auto pause = draw_sync_jitter(core, std::chrono::milliseconds(0), pause_ceiling(budget, attempt));
      if (core.clock().monotonic_now() - refused_at + pause > budget.within) break;
      if (wait_sync_pause(core, pause)) break;
    }
    PushRetry caught;
    try {
      caught = catch_up_with_remote(repo, config, token, network, run, signature);
    } catch (const AppError& error) {
      outcome.last_error = error;
      break;
    }
    outcome.merged_other_commits = outcome.merged_other_commits || caught.merged_other_commits;
    outcome.left_out.insert(outcome.left_out.end(), caught.left_out.begin(), caught.left_out.end());
    ++outcome.tries;
    try {
      push_branch(repo, config, token, network);
      outcome.pushed = true;
      outcome.last_error.reset();
      return outcome;
    } catch (const AppError& error) {
      outcome.last_error = error;
    }
    unexplained = caught.merged_other_commits ? 0 : unexplained + 1;
    if (unexplained >= 2) break;
  }
  return outcome;
}

}  // namespace zelt::git_sync
