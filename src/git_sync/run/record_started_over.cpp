#include "git_sync/run/record_started_over.h"

#include <string>

#include "core/error.h"
#include "git_sync/git_config_update.h"

namespace zelt::git_sync {

void record_started_over(Core& core, const std::filesystem::path& sync_dir, std::string_view error_text) {
  if (!error_text.starts_with(kStartedOverPrefix)) return;
  const std::string machine(error_text.substr(kStartedOverPrefix.size()));
  try {
    update_git_config(core, sync_dir, [&](GitConfig& config) {
      config.reset_by = machine;
      return true;
    });
  } catch (const AppError&) {
    // The run's own error already reaches the user; a lost mark only means the
    // automatic sync tries again and meets the same error.
  }
}

}  // namespace zelt::git_sync
