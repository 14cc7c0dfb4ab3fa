/*
 * Sorts a failed sync by phrases in its error text into a state and a waiting time, and uses the
 * same sorting to word the sentence kept for the status.
 */
#include "git_sync/space_sync/failure_class.h"

#include <fmt/format.h>

#include "core/utf8_text.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kOfflinePrefix = "Could not reach the repository";

}  // namespace

FailureClass classify_sync_failure(std::string_view error_text) {
  using std::chrono::seconds;
  const std::string text = ascii_lower(error_text);
  auto has = [&](std::string_view words) { return text.find(words) != std::string::npos; };
  // Tested before the offline words, so a text that also mentions the network still gives "retry".
  if (has("sign-in still works")) return {"retry", seconds(600)};
  for (std::string_view words : {"could not reach", "resolve", "timed out", "connection", "network"})
    if (has(words)) return {"offline", seconds(600)};
  return {"attention", seconds(3600)};
}

}  // namespace zelt::git_sync

namespace zelt::git_sync {

std::string failure_sentence(std::string_view error_text) {
  // "Connection timed out" becomes "Could not reach the repository: Connection timed out"; a text
  // that already starts so is not prefixed twice.
  if (classify_sync_failure(error_text).state != "offline" || error_text.starts_with(kOfflinePrefix))
    return std::string(error_text);
  return fmt::format("{}: {}", kOfflinePrefix, error_text);
}

}  // namespace zelt::git_sync
