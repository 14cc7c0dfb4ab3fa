#pragma once
// Addresses that cross from the page to the system and back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::desktop {

// Only web pages, mail and telephone addresses are handed to the system's
// default handler; files and other schemes would start local programs.
bool is_openable_address(std::string_view url);

inline constexpr std::string_view kDeepLinkScheme = "zelt";
inline constexpr std::size_t kDeepLinkMaxLength = 8192;

// The addresses of the deep-link scheme among those the system handed over.
std::vector<std::string> deep_link_addresses(const std::vector<std::string>& urls);

}  // namespace zelt::desktop
