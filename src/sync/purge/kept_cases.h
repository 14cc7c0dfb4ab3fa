#pragma once
// Cases of a purged space that must stay because a chat of another space still
// points to them and the space's record tree still holds them. The caller holds
// the database guard and has made temp.kept_cases.
#include <filesystem>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// Puts into temp.kept_cases each case of the space that a chat of another space
// points to and whose records/investigations/<file name>.json in `record_folder`
// is a regular file (a link there does not count). Nothing when chats carry no
// case column. AppError Database.
void keep_cases_with_record_files(db::Connection& conn, std::string_view space_id,
                                  const std::filesystem::path& record_folder);

}  // namespace zelt::sync
