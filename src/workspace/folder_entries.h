#pragma once
// One level of a workspace folder, read as the listings and the walks read it:
// in the file system's order, each entry judged by its own metadata (a link is
// never followed), names beginning with "." passed over.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace zelt::workspace {

struct FolderEntry {
  std::filesystem::path path;  // the folder joined with the entry's name
  struct stat own;             // lstat
};

// Calls `visit` for each entry that is not hidden until it answers false.
// `before_entry` is asked before each entry is read and stops the walk when
// it answers false. A folder that is missing or is no folder gives nothing;
// failing to open it, to read its next entry or an entry's metadata throws Io,
// so no caller answers half a folder.
void visit_folder_entries(const std::filesystem::path& folder, const std::function<bool(const FolderEntry&)>& visit,
                          const std::function<bool()>& before_entry = {});

}  // namespace zelt::workspace
