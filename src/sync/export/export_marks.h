#pragma once
// What the last export into a folder tree left in each record file: a
// fingerprint of the row the file was found equal to (or written from) and the
// file's status just after. A later export whose row has the same fingerprint
// and whose file still has that status knows the file equal without reading
// it. The marks are a cache beside the tree: missing, unreadable or stale marks
// only cost the reads they would have saved.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/db/connection.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/tree_folders.h"

namespace zelt::sync {

// The digest of the columns of a result row that the unchanged test compares
// (all but the table's local-only columns): names and stored values with their
// kinds, so any difference the test could see changes it.
std::string row_fingerprint(const SyncedTable& table, const db::Statement& row);

// The status a mark keeps of a file: any write, replacement or touch changes it.
struct FileStatus {
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStatus&) const = default;
};

class ExportMarks {
 public:
  // The marks kept in `marks_file` for the tree at `root`. Marks of files
  // modified no earlier than the marks file was written are not trusted: a
  // change within the same tick of the clock would not show in the status.
  ExportMarks(std::filesystem::path marks_file, const std::filesystem::path& root);

  // Whether the record file at `rel` is still the one the last export left for
  // a row of this fingerprint.
  bool stands(const std::string& rel, const std::string& fingerprint);
  // Marks the record file at `rel`, as it stands now, equal to the row of this
  // fingerprint.
  void keep(const std::string& rel, const std::string& fingerprint);
  // Writes the marks kept in this export in place of the old ones (failures
  // ignored: the next export reads the files instead).
  void save();

 private:
  struct Mark {
    std::string fingerprint;
    FileStatus status;
  };
  std::optional<FileStatus> status_of(const std::string& rel);

  std::filesystem::path file_;
  TreeFolders folders_;
  std::unordered_map<std::string, Mark> old_;
  std::unordered_map<std::string, Mark> kept_;
};

}  // namespace zelt::sync
