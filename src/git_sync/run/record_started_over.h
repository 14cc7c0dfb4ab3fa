#pragma once
// After a failed run: when the failure says another computer started the
// repository over, keep that computer's name as `reset_by` in git.json, so
// that the automatic sync stops and the page can offer the choices.
#include <filesystem>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The start of the error text that names the computer which started over.
inline constexpr std::string_view kStartedOverPrefix = "The repository was started over from ";

// With an error text of the prefix and a machine name, stores that name as
// `reset_by` of the folder's git.json; any other text, or a folder without a
// usable git.json, changes nothing. A failed save is ignored.
void record_started_over(Core& core, const std::filesystem::path& sync_dir, std::string_view error_text);

}  // namespace zelt::git_sync
