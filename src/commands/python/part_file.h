#pragma once
// "{name}.part" in the runtime folder: where a runtime file is written before
// its digest is known. It reaches its own name only by a rename after it has
// been flushed to disk, so a file listed as installed is whole on disk.
#include <filesystem>
#include <string_view>

namespace zelt::python {

class PartFile {
 public:
  PartFile() = default;
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates the file or empties an old one. Every failure below throws
  // AppError Other with the operating system's text.
  void open(const std::filesystem::path& path);
  bool is_open() const { return fd_ >= 0; }
  void write(std::string_view bytes);
  // Flushes the bytes to disk and closes the file.
  void sync_and_close();

 private:
  int fd_ = -1;
};

// The partial file renamed over `target`, replacing a file of that name.
void rename_into_place(const std::filesystem::path& part, const std::filesystem::path& target);
// The operating system's text for an error number, as a failure of the install.
[[noreturn]] void throw_os_error(int err);

}  // namespace zelt::python
