#pragma once
// Where a version lives: the path of a file or record inside a space
// repository's tree, and the sync folder that holds that repository.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::versions {

// "records/<table>/<sanitized record id>.json" for a record with both names,
// "workspace/<path>" for a file with a path; none for anything else.
std::optional<std::string> version_repository_path(std::string_view kind, const std::optional<std::string>& table,
                                                   const std::optional<std::string>& record_id,
                                                   const std::optional<std::string>& path);

// The space's sync folder (its repository lies in its folder "repo") when the
// space is one of the signed-in person's; none otherwise, or when the folder
// cannot be found. Takes the database guard itself: call it without holding it.
std::optional<std::filesystem::path> resolve_space_repository(Core& core, const std::filesystem::path& data_dir,
                                                              std::string_view space_id);

}  // namespace zelt::versions
