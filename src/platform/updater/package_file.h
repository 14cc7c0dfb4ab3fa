#pragma once
// The downloaded release package: a file without a name in the installation's
// root, so the download costs disk rather than memory, lies on the same disk
// as the versions (not in a temporary folder that may be memory), and is gone
// on every way out, a crash included, once its descriptor closes.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zelt::platform {

class PackageFile {
 public:
  // An empty file in `folder` that has no name there (or one that is removed
  // as soon as it is made).
  // Throws AppError (Other) with a sentence when the folder takes no file.
  explicit PackageFile(const std::filesystem::path& folder);
  ~PackageFile();
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // Adds the bytes at the end. Throws AppError (Other).
  void append(std::string_view bytes);
  // Reads up to `size` bytes at `offset`; fewer only at the end. Throws AppError (Other).
  std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) const;
  std::uint64_t size() const { return size_; }
  // For readers that take a descriptor (libarchive); its offset is theirs to move.
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace zelt::platform
