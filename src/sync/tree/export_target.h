#pragma once
// Where an export writes the sync tree: the working tree of the space's
// repository (FolderTarget) or a zip bundle (ZipTarget). Relative paths use "/"
// between components. Every failure is an AppError of kind Io.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::sync {

class ExportTarget {
 public:
  virtual ~ExportTarget() = default;
  virtual void write_file(std::string_view rel, std::string_view bytes) = 0;
  // Gives the number of bytes the file has in the tree.
  virtual std::uint64_t copy_file_in(std::string_view rel, const std::filesystem::path& source) = 0;
  // The file's bytes, or none when it cannot be read.
  virtual std::optional<std::string> read_file(std::string_view rel) = 0;
  // Removes the file with its parts list and pieces.
  virtual void remove_file(std::string_view rel) = 0;
  // After the file was written as `pieces` pieces: removes the whole file and the
  // pieces from that number on. After it was written whole (no count): removes
  // its parts list and all pieces.
  virtual void clear_leftover_parts(std::string_view rel, std::optional<std::uint64_t> pieces) = 0;
};

// Pieces of a split file: rel + ".part-" + the number with at least three digits.
std::string piece_path(std::string_view rel, std::uint64_t index);
// The list of pieces of a split file: rel + ".parts.json".
std::string parts_list_path(std::string_view rel);

}  // namespace zelt::sync
