#pragma once
// One attempt at a git sync as the callers around the run see it: its report
// or the error that ended it, and what follows when git refused the stored
// sign-in (a renewal and one retry, a sentence, or a sign-in marked dead).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/error.h"
#include "git_sync/git_config.h"
#include "git_sync/run/sync_run_report.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct SyncAttempt {
  std::optional<SyncRunReport> report;
  std::optional<AppError> error;

  // The error's text says git refused the sign-in.
  bool refused_sign_in() const;
};

// Runs `run`, keeping its report or whatever it threw as an AppError.
SyncAttempt attempt_sync(const std::function<SyncRunReport()>& run);

// After an attempt that git refused for its sign-in: renew or ask the host,
// then retry once through `retry` with the stored token read again, replace
// the error with a sentence, or mark the sign-in rejected. Blocks on the
// network; the caller holds no sync lock.
void settle_refused_sign_in(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                            const GitConfig& config,
                            const std::function<SyncAttempt(const std::optional<std::string>& token)>& retry,
                            SyncAttempt& attempt);

}  // namespace zelt::git_sync
