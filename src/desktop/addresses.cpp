/*
 * Sorts addresses by scheme, in both directions between page and system.
 */
#include "desktop/addresses.h"

#include "core/url.h"

namespace zelt::desktop {

bool is_openable_address(std::string_view url) {
  auto scheme = url_scheme(url);
  if (!scheme) return false;
  // A web address must also name a host; mail and telephone addresses have none to check.
  if (*scheme == "http" || *scheme == "https") return url_host(url).has_value();
  return *scheme == "mailto" || *scheme == "tel";
}

std::vector<std::string> deep_link_addresses(const std::vector<std::string>& urls) {
  std::vector<std::string> out;
  for (const auto& u : urls) {
    // The limit counts bytes, and a longer address is dropped, not cut.
    if (u.size() > kDeepLinkMaxLength) continue;
    auto scheme = url_scheme(u);
    if (scheme && *scheme == kDeepLinkScheme) out.push_back(u);
  }
  return out;
}

}  // namespace zelt::desktop
