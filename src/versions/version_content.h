#pragma once
// Reading one version's text, from the version store or from a commit of the
// space repository.
#include <string>

#include "versions/version_args.h"

namespace zelt {
class Core;
}

namespace zelt::versions {

// The text of the version: a local copy as stored (found by id and space
// alone); from the repository, a record's row as compact JSON ("null" when the
// record file has none) or a file's bytes as UTF-8 with U+FFFD for every
// ill-formed sequence. AppError NotFound "That version is no longer kept",
// "That version has no such file"; Other "That version is in another space's
// repository.", "Say which file or record", or `describe_git_error`'s text;
// Json for a record file that is not JSON; Database.
std::string read_version_content(Core& core, const VersionContentArgs& args);

}  // namespace zelt::versions
