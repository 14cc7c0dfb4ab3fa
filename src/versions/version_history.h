#pragma once
// The history of one workspace file or record: its copies in the version
// store and the commits of the space repository that changed it, newest first,
// each labelled with who made it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "versions/version_args.h"
#include "versions/version_entry.h"

namespace zelt {
class Core;
}

namespace zelt::versions {

inline constexpr std::size_t kMaxLocalVersions = 200;
inline constexpr std::size_t kMaxRepositoryVersions = 100;

// A row of the local query (id, taken_at, reason, size) as an entry; a copy
// that is neither a restore's nor the assistant's is labelled "you, on <this
// computer's name>".
VersionEntry map_local_version_row(db::Statement& row, std::string_view machine_name);

// The whole list, sorted stably by time text, greatest first (a commit of the
// same second comes before a local copy). Blocking: run it on the blocking
// pool. AppError Database for the local query; Other with `describe_git_error`'s
// text when the repository's walk cannot be set up (no entries then); any
// other trouble with the repository only shortens the list.
std::vector<VersionEntry> list_versions_blocking(Core& core, const VersionsListArgs& args,
                                                 const std::filesystem::path& data_dir,
                                                 std::string_view machine_name);

}  // namespace zelt::versions
