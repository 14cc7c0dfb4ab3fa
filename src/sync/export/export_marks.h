#pragma once
// What the last export into a folder tree left in each record file: a
// fingerprint of the row the file was found equal to (or written from) and the
// file's status. A later export whose row has the same fingerprint and whose
// file still has that status knows the file equal without reading it. The
// marks are a cache beside the tree: missing, unreadable or stale marks only
// cost the reads they would have saved.
//
// Another program may write a record file while the export has it in hand (a
// person's editor, git, a second Zelt). A mark is therefore kept only for a
// file whose status did not move between the look taken before it was read
// and the mark, and only for a status no later write can repeat: a file
// changed within the clock tick it was looked at (always so for a file just
// written) has its bytes read again before the marks are saved, once that
// tick is over, and is marked only if they are still the export's.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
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

// What the export saw of a record file just before it read or wrote it: the
// file system's clock and the file's status (none when there was no file).
struct FileLook {
  std::int64_t clock_ns = 0;
  std::optional<FileStatus> status;
};

class ExportMarks {
 public:
  // Called with a record file's path after the export read or wrote the file
  // and before it marks it; empty but in tests, which write the file there as
  // another program would.
  using BeforeMark = std::function<void(const std::string& rel)>;

  // The marks kept in `marks_file` for the tree at `root`. Marks of files
  // changed no earlier than the marks file was written are not trusted: a
  // change within the same tick of the clock would not show in the status.
  ExportMarks(std::filesystem::path marks_file, const std::filesystem::path& root, BeforeMark before_mark = {});

  // Whether the record file at `rel` is still the one the last export left for
  // a row of this fingerprint.
  bool stands(const std::string& rel, const std::string& fingerprint);
  // Taken before the record file at `rel` is read or written.
  FileLook look(const std::string& rel);
  // Marks the record file at `rel`, read after `before` and found to hold
  // `bytes` equal to the row of this fingerprint, unless its status has moved
  // since `before`.
  void keep_read(const std::string& rel, const std::string& fingerprint, const FileLook& before,
                 std::string_view bytes);
  // Marks the record file at `rel`, just written with `bytes` from the row of
  // this fingerprint (`before` taken before the write).
  void keep_written(const std::string& rel, const std::string& fingerprint, const FileLook& before,
                    std::string_view bytes);
  // Writes the marks kept in this export in place of the old ones (failures
  // ignored: the next export reads the files instead).
  void save();

 private:
  struct Mark {
    std::string fingerprint;
    FileStatus status;
    // For a file changed within the tick it was looked at: a digest of the
    // bytes it must still hold when the marks are saved.
    std::string recheck;
  };
  std::optional<FileStatus> status_of(const std::string& rel);
  void keep(const std::string& rel, const std::string& fingerprint, const FileStatus& now, const FileLook& before,
            std::string_view bytes);
  // Whether the file still holds what its mark was kept for, now that the
  // clock reads `clock_ns`.
  bool still_holds(const std::string& rel, const Mark& mark, std::int64_t clock_ns);

  std::filesystem::path file_;
  TreeFolders folders_;
  BeforeMark before_mark_;
  std::unordered_map<std::string, Mark> old_;
  std::unordered_map<std::string, Mark> kept_;
};

}  // namespace zelt::sync
