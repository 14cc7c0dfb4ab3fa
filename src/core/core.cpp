/*
 * Sets up the core's dependencies, signals its end, and offers helpers for the data folder and the
 * current time.
 */
#include "core/core.h"

#include <stdexcept>

#include "core/error.h"
#include "core/logged_http_client.h"
#include "core/time.h"

namespace zelt {

Core::Core(CoreDeps deps) : deps_(std::move(deps)), blocking_(64), tasks_(64) {
  if (!deps_.clock) deps_.clock = std::make_shared<platform::SystemClock>();
  if (!deps_.events) deps_.events = std::make_shared<platform::NullEventSink>();
  if (!deps_.windows) deps_.windows = std::make_shared<platform::NoHiddenWindows>();
  // Checked before the HTTP client is wrapped below, since the wrapper would hide a missing one.
  if (!deps_.paths || !deps_.computer_name || !deps_.http || !deps_.opener || !deps_.secrets)
    throw std::invalid_argument("a core needs its paths, computer name, HTTP client, file opener and keychain");
  // From here on, requests made through the core pass through the logging wrapper.
  deps_.http = std::make_shared<LoggedHttpClient>(std::move(deps_.http), logger_);
}

Core::~Core() {
  // Bodies still waiting (a window's report, an idle timer) end now, so the
  // pools below can finish them.
  shutdown_.raise();
}

std::filesystem::path resolve_app_data_dir(const Core& core) {
  try {
    return core.paths().app_data_dir();
  } catch (const std::exception&) {
    // Replaces the platform's own error text with one fixed sentence.
    throw AppError::other("Failed to get app data dir");
  }
}

// Reads the core's clock, so a clock supplied by a test also decides stored times.
std::string now_iso(const Core& core) { return format_iso_millis(core.clock().now()); }

}  // namespace zelt
