#pragma once
// The database part of taking a left team space's data off this computer: its
// rows go without a sync trace, the person's own chats made in it move to the
// personal space, and the files that belonged only to its rows are listed for
// removal once all database work has succeeded. The caller holds the database
// guard (and the sync lock).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "sync/purge/space_purge.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// The team space's name. AppError Other "That is not a team space." without
// such a row or with a NULL name; AppError Database.
std::string team_space_name(db::Connection& conn, std::string_view space_id);

// Whether a kb_documents row still names the file. AppError Database.
bool document_file_in_use(db::Connection& conn, std::string_view file_path);

// The person's own chats made in the team space now belong to the personal
// space. The number moved. AppError Database.
std::int64_t move_chats_to_personal_space(db::Connection& conn, std::string_view space_id, std::string_view person_id,
                                          std::string_view now);

struct SpaceRowsRemoval {
  sync::PurgeCounts counts;  // with "chats_kept" and each side table's deletions
  // In removal order, all under the data directory: documents' files no other
  // row names, figure folders, the workspace folder.
  std::vector<std::filesystem::path> paths;
};

// AppError Other "Only a team space's data can be taken off this computer."
// for the own id or an id that is not UUID text; team_space_name's errors;
// AppError Database, with the work before it done (running again finishes it).
SpaceRowsRemoval remove_space_rows(Core& core, db::Connection& conn, const std::filesystem::path& data_dir,
                                   std::string_view space_id, std::string_view own_id);

}  // namespace zelt::team
