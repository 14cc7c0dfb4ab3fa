/*
 * Builds the names of a split file's pieces and parts list by adding suffixes to its path.
 */
#include "sync/tree/export_target.h"

#include <fmt/format.h>

namespace zelt::sync {

std::string piece_path(std::string_view rel, std::uint64_t index) { return fmt::format("{}.part-{:03}", rel, index); }

std::string parts_list_path(std::string_view rel) { return fmt::format("{}.parts.json", rel); }

}  // namespace zelt::sync
