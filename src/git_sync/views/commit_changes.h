#pragma once
// What one commit of a space's repository changed against its first parent,
// record by record, in the shape of a change list. Reads only the repository;
// no rename is detected, so a renamed file shows as deleted and added.
#include <filesystem>
#include <string_view>

#include "sync/space/change_vocabulary.h"

namespace zelt::git_sync {

// `commit` must be the commit's 40 hexadecimal digits. Any failure of the
// repository (none here, an id that does not parse or is not held) throws the
// AppError of describe_git_error; an unreadable record file only loses its id
// and title to its file name.
sync::ChangeList list_commit_changes(const std::filesystem::path& workdir, std::string_view commit);

}  // namespace zelt::git_sync
