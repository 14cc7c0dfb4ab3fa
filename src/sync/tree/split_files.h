#pragma once
// Files larger than the part threshold travel as numbered pieces of exactly the
// threshold size (the last one shorter) plus a parts list; the whole file is
// then absent from the tree. A reader recognises a piece only by ".part-"
// followed by exactly three digits at the end of its name.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sync/tree/export_target.h"

namespace zelt::sync {

// The parts list: compact {"parts":n,"size":bytes}.
std::string parts_list_json(std::uint64_t parts, std::uint64_t size);

// Puts the local file into the tree at `tree_path`: whole (copy_file_in) up to
// the threshold, else as pieces with their parts list, clearing what is left of
// an earlier, longer split. Gives the file's size. AppError Io on failure.
std::uint64_t export_file_maybe_split(ExportTarget& target, std::string_view tree_path,
                                      const std::filesystem::path& source, std::uint64_t threshold);

// The whole-file names the tree names stand for: a parts list and the pieces
// stand for the name they were made from; each name once, at its first place.
std::vector<std::string> collapse_part_names(const std::vector<std::string>& names);

// The bytes of a tree file, joined from its pieces when it has a parts list (a
// list without a positive `parts` gives no bytes). AppError Io when the list is
// not JSON, a piece is missing, or the file cannot be read.
std::string read_split_file(const std::filesystem::path& source_root, std::string_view name);

// Copies a tree file (whole or from its pieces) to dest_root/dest_rel through
// a ".zelt-partial" file and a rename; gives the number of bytes copied. On a
// failure the partial file stays and the destination is untouched.
std::uint64_t copy_split_file_to(const std::filesystem::path& source_root, std::string_view name,
                                 const std::filesystem::path& dest_root, std::string_view dest_rel);

}  // namespace zelt::sync
