/*
 * Returns a closure owning its own root path, so it can outlive the caller's; an AppError while
 * reading becomes none.
 */
#include "sync/tree/base_reader.h"

#include "core/error.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

BaseReader folder_base_reader(std::filesystem::path root) {
  return [root = std::move(root)](std::string_view rel) -> std::optional<std::string> {
    try {
      return read_text_under(root, rel);
    } catch (const AppError&) {
      return std::nullopt;
    }
  };
}

}  // namespace zelt::sync
