#pragma once
// The push of a sync run when other computers push to the same branch at the
// same moment. A refused push catches up with the remote (fetch and merge) and
// pushes again at once; while it keeps losing to newer pushes it tries again
// after a pause drawn at random and growing each time, within a budget of
// tries and of time, so that a team that syncs at once spreads out instead of
// refusing each other in step.
#include <git2.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "git_sync/git_config.h"
#include "git_sync/remote/git_network.h"
#include "git_sync/remote/push.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Up to ten pushes in all, none begun more than 30 s after the first was
// refused. The pause before the third try is drawn from [0, 1.5 s], and each
// later one from twice the range of the one before, at most [0, 8 s]: twelve
// computers pushing at once all got through within it, where six tries left
// about one run in three giving up (bench/team_sync_bench.cpp).
struct PushBudget {
  int tries = 10;
  std::chrono::milliseconds within{30'000};
  std::chrono::milliseconds first_pause{1'500};
  std::chrono::milliseconds longest_pause{8'000};
};

struct ContendedPush {
  bool pushed = false;
  // Another computer's commits were merged on the way (they wait for an import).
  bool merged_other_commits = false;
  std::vector<std::string> left_out;  // incoming files the merges left out
  int tries = 0;                      // pushes made
  std::optional<AppError> first_error;  // why the first push failed
  std::optional<AppError> last_error;   // why the last try failed; none once pushed
};

// Pushes; after a refusal catches up and pushes again. It stops at the first
// push that goes through, at a catch-up that fails (the remote cannot be
// reached or read), at the second refusal in a row although nobody had
// pushed meanwhile (a single one may be another push whose ref update was
// still under way; two are no race: a hook or a right says no), when the
// tries or the time are spent, or when the core ends. Pauses are waited on the core's clock.
ContendedPush push_through_contention(Core& core, git_repository* repo, const GitConfig& config,
                                      const std::optional<std::string>& token, const GitNetwork& network,
                                      const PushRetryRun& run, const git_signature* signature,
                                      const PushBudget& budget);

}  // namespace zelt::git_sync
