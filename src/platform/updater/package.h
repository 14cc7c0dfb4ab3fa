#pragma once
// The Linux release package: a gzip-compressed tar of one installed version's
// files (bin/zelt and what it needs), paths relative to the version's folder.
#include <filesystem>
#include <string_view>

#include "platform/updater/package_file.h"

namespace zelt::platform {

// Unpacks the package into `dest`, an empty folder. Only files, folders and
// links that stay inside `dest` are accepted; an absolute path, a ".." part, a
// link leading out, a device or a path through a link refuses the whole
// package. Files are flushed to disk. Throws AppError (Other) with a sentence;
// `dest` may then hold part of the package (the caller removes it).
void unpack_release_package(const PackageFile& package, const std::filesystem::path& dest);

// The program inside an unpacked package.
inline constexpr std::string_view kPackagedProgram = "bin/zelt";

}  // namespace zelt::platform
