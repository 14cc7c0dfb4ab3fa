#pragma once
// Files below a folder of the application-data directory (the workspace of a
// space, the documents, figures and attachments folders) written and read on
// behalf of a sync tree. Folders on the way are opened one by one without
// following links, so a name from a tree never leads out of the folder; a file
// is replaced through a temporary sibling and a rename.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sync/tree/tree_walk.h"

namespace zelt::sync {

enum class EntryKind { Absent, File, Other };  // Other: a folder, a link or a special file

struct LocalEntry {
  EntryKind kind = EntryKind::Absent;
  struct stat status {};
};

// What stands at root/rel, without following any link (a link on the way makes
// the entry Other). A folder on the way that is missing gives Absent.
LocalEntry inspect_under(const std::filesystem::path& root, std::string_view rel);

// Whether the path names a regular file itself (a link is not followed).
bool is_plain_regular_file(const std::filesystem::path& path);

// A file being written below a root: "<name>.zelt-partial" beside its final
// place, renamed over it by commit(). The root and the folders on the way are
// created when missing. A failure leaves the partial file behind and the final
// file untouched. AppError Io on failure.
class PartialFile {
 public:
  PartialFile(const std::filesystem::path& root, std::string_view rel);
  void write(std::string_view bytes);
  void commit();

 private:
  UniqueFd dir_;
  std::string name_;
  std::string partial_name_;
  UniqueFd file_;
};

// Writes the file through a PartialFile.
void write_file_under(const std::filesystem::path& root, std::string_view rel, std::string_view bytes);

// Removes the file; a missing one is no error. AppError Io otherwise.
void remove_file_under(const std::filesystem::path& root, std::string_view rel);

}  // namespace zelt::sync
