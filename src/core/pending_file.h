#pragma once
// A large file written in place of another: the bytes go to a hidden file
// beside the destination, which is renamed over it only once it is complete
// and on disk, so a reader, a crash or a killed process meets the earlier file
// or the new one, never a part. The hidden file is locked while it is written,
// so a later writer of the same destination can tell the leftover of a process
// that is gone from a file still being written, and removes only the former.
#include <filesystem>

namespace zelt {

class PendingFile {
 public:
  // Removes leftovers of earlier writers of `destination` that are gone, then
  // creates ".<name>.pending-<pid>-<n>" beside it (`mode` before the
  // file-creation mask). Throws AppError Io, also when `destination` is a
  // folder.
  explicit PendingFile(const std::filesystem::path& destination, unsigned mode = 0666);
  // Without a commit the hidden file is removed; the destination is untouched.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // Flushes the bytes to disk, closes the file, renames it over the
  // destination and flushes the folder. Throws AppError Io; the destination
  // is then as it was.
  void commit();

 private:
  std::filesystem::path destination_;
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace zelt
