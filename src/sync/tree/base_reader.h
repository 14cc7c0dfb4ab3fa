#pragma once
// The base tree of an import kept as a folder: the sync tree as it stood after
// this computer's last sync, read to find the common ancestor of a record both
// sides changed.
#include <filesystem>

#include "sync/import/import_context.h"

namespace zelt::sync {

// Reads below the folder without following links (tree_readers.h); any failure
// reads as none.
BaseReader folder_base_reader(std::filesystem::path root);

}  // namespace zelt::sync
