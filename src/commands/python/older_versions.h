#pragma once
// The removal of runtime folders of versions older than this one, beside the
// runtime folder. Nothing here can fail an install.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zelt::python {

// The parts of a version name ("314.0.6" → 314, 0, 6); none unless every part
// split at "." is one or more ASCII digits that fit in 64 bits.
std::optional<std::vector<std::uint64_t>> version_parts(std::string_view name);
// Removes every directory in `parent` (its own type: links are not followed)
// whose name is a version lower than this runtime's. Files, links and other
// names stay; a folder that cannot be listed or removed is left as it is.
void remove_older_runtime_versions(const std::filesystem::path& parent);

}  // namespace zelt::python
