#include "core/http_client.h"

namespace zelt::platform {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return std::nullopt;
}

}  // namespace zelt::platform
