#pragma once
// Semantic versions (semver 2.0.0), as the update feed and the program name them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::platform {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // identifiers after "-"
  std::string build;                     // after "+"; never compared
};

// Strict: "1.2.3", "1.2.3-rc.1", "1.2.3+build.5"; no leading zeros, no "v".
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);
// Precedence: negative, zero or positive as a is older, equal or newer than b.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace zelt::platform
