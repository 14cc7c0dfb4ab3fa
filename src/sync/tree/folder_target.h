#pragma once
// The sync tree as a folder (a repository's working tree). Writes leave files
// whose bytes are already right untouched, so an unchanged record costs no write.
// Every path stays below the root: folders are walked without following links,
// and a link standing where a file is written is replaced by the file.
#include <filesystem>

#include "sync/tree/export_target.h"

namespace zelt::sync {

class FolderTarget : public ExportTarget {
 public:
  explicit FolderTarget(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }

  void write_file(std::string_view rel, std::string_view bytes) override;
  std::uint64_t copy_file_in(std::string_view rel, const std::filesystem::path& source) override;
  std::optional<std::string> read_file(std::string_view rel) override;
  void remove_file(std::string_view rel) override;
  void clear_leftover_parts(std::string_view rel, std::optional<std::uint64_t> pieces) override;

 private:
  std::filesystem::path root_;
};

}  // namespace zelt::sync
