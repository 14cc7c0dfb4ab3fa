#pragma once
// The checks every import of a sync tree starts with: is it a tree this
// program can read, of the target space, and who wrote it. Nothing is written
// here; a refusal stops the import before any file or row is touched.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "sync/import/import_context.h"
#include "sync/tree/metadata_files.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// manifest.json at the tree's root. AppError Other "Not a Zelt bundle:
// manifest.json is missing" when it cannot be read at all, "Not a Zelt bundle:
// manifest.json is unreadable ({})" with the reader's message when it does not
// decode.
Manifest read_manifest(const SyncTree& tree);

// space.json at the tree's root; none when it cannot be read at all (a bundle
// of a personal space has none). AppError Other "The repository's space.json is
// unreadable: {}" when it does not decode, "This repository was made by a newer
// Zelt (space format {}). Update Zelt, then sync." for format 2 and above.
std::optional<SpaceFile> read_space_file(const SyncTree& tree);

// The version text trimmed and split at "."; each piece the number of its
// leading ASCII digits, 0 when it has none or the number does not fit.
std::vector<std::uint64_t> version_parts(std::string_view version);

// Negative, 0 or positive as version `a` is older than, equal to or newer than
// `b`, piece by piece, a missing piece counting as 0.
int compare_versions(std::string_view a, std::string_view b);

// Refuses a tree of a newer format, of another space, or whose space file names
// another space (AppError Other, the sentence for the user); otherwise starts
// the import's report from the manifest, with a warning when the bundle was
// exported here and when a newer program wrote it.
ImportReport check_import_source(const SyncTree& tree, const ImportContext& context);

}  // namespace zelt::sync
