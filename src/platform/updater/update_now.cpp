/*
 * Runs a whole update in one call, from the check to the installation, and reports it as a flag
 * and a sentence. No progress is passed on, so the caller hears nothing until the end.
 */
#include "platform/updater/update_now.h"

#include <fmt/format.h>

#include "core/error.h"
#include "platform/updater/self_updater.h"

namespace zelt::platform {

UpdateNowOutcome update_now(HttpClient& http, const AppConfig& config) {
  if (config.updater.endpoints.empty())
    return {false, "This build of Zelt names no update feed, so it cannot update itself."};
  try {
    SelfUpdater updater(http, updater_settings(config, config.updater.endpoints));
    auto release = updater.check();
    // Being up to date counts as success.
    if (!release) return {true, fmt::format("Zelt {} is the latest version.", config.version)};
    updater.download_and_install(*release);
    return {true, fmt::format("Zelt {} is installed; it starts the next time Zelt starts.", release->version)};
  } catch (const AppError& e) {
    // Only AppErrors become an outcome; other exceptions reach the caller.
    return {false, e.message()};
  }
}

}  // namespace zelt::platform
