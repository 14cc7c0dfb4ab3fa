#pragma once
// The base tree of an import: the sync tree as it stood after this computer's
// last sync, read to find the common ancestor of a record both sides changed.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::sync {

// The bytes of the file at a "/"-separated path relative to the tree's root;
// none when it cannot be read for any reason. An empty function reads nothing.
using BaseReader = std::function<std::optional<std::string>(std::string_view rel)>;

// A base tree kept as a folder, read without following links (tree_readers.h).
BaseReader folder_base_reader(std::filesystem::path root);

}  // namespace zelt::sync
