#pragma once
// Telling the person about the bundle files the unpacking left out for their
// size (tree/bundle_unpack.h): a manifest past its cap refuses the bundle as
// unreadable, since nothing can be judged without it; any other file is left
// out with a warning naming it, and the rest is imported as it would be.
#include <string>
#include <vector>

#include "sync/space/sync_reports.h"
#include "sync/tree/bundle_unpack.h"

namespace zelt::sync {

// "Skipped {name}: it is larger than the {cap} a {part} may hold."
std::string skipped_part_warning(const SkippedPart& part);

// AppError Other "Not a Zelt bundle: manifest.json is unreadable (it is larger
// than the {cap} a manifest may hold)" when the manifest is among them.
void refuse_skipped_manifest(const std::vector<SkippedPart>& skipped);

// One warning per file, in the bundle's order, after the report's others.
void warn_of_skipped_parts(const std::vector<SkippedPart>& skipped, ImportReport& report);

}  // namespace zelt::sync
