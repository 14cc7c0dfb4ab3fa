#pragma once
// Copies of a workspace file's text kept before the file changes, so that an
// unwanted edit can be undone. Ordinary edits leave at most one copy a minute;
// copies taken for the assistant ("agent") or before a restore are never held
// back by time; a copy equal to the newest one is never kept twice.
#include <string_view>

#include "core/db/connection.h"
#include "core/seams.h"

namespace zelt {
class Core;
}

namespace zelt::versions {

// Stores the content as a version of the file (its path inside the space) and
// gives true, or gives false when the rules above hold it back. The caller
// holds the database guard. AppError Database when the row cannot be written.
bool snapshot_file_version(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                           std::string_view path, std::string_view content, std::string_view reason);

// `snapshot_file_version` under the database guard, for a write of the file:
// the guard's errors ("DB not initialized" among them) unchanged.
bool snapshot_file_before_write(Core& core, std::string_view space_id, std::string_view path,
                                std::string_view old_content, std::string_view reason);

// The same with the reason "restore".
bool snapshot_file_before_restore(Core& core, std::string_view space_id, std::string_view path,
                                  std::string_view content);

}  // namespace zelt::versions
