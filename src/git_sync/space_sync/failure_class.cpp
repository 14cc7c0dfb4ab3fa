#include "git_sync/space_sync/failure_class.h"

#include "core/utf8_text.h"

namespace zelt::git_sync {

FailureClass classify_sync_failure(std::string_view error_text) {
  using std::chrono::seconds;
  const std::string text = ascii_lower(error_text);
  auto has = [&](std::string_view words) { return text.find(words) != std::string::npos; };
  if (has("sign-in still works")) return {"retry", seconds(600)};
  for (std::string_view words : {"could not reach", "resolve", "timed out", "connection", "network"})
    if (has(words)) return {"offline", seconds(600)};
  return {"attention", seconds(3600)};
}

}  // namespace zelt::git_sync
