/*
 * Looks up an answer's header by exact name, the first match winning, and words the sentence for a
 * status.
 */
#include "core/http_client.h"

namespace zelt::platform {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return std::nullopt;
}

std::string http_status_text(long status, std::string_view url) {
  return "HTTP status " + std::to_string(status) + " for " + std::string(url);
}

}  // namespace zelt::platform
