#pragma once
// Where release packages are installed, and the switch to a new version.
//
//   <root>/versions/<version>/bin/zelt   one folder per installed version
//   <root>/current -> versions/<version> the version that starts next
//
// A new version is unpacked beside the others and `current` is replaced by a
// new link in one rename, so a start sees either the old or the new version,
// never a mixture.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/config.h"
#include "platform/updater/package_file.h"

namespace zelt::platform {

// The installation root: the configured folder, else the one the running
// program was started from. Throws AppError (Other) when there is none.
std::filesystem::path find_installation_root(const UpdaterConfig& config);

// Throws AppError (Other) with the sentence for the user when `root` is no
// folder this process can install into.
void check_installation_root(const std::filesystem::path& root);

// Unpacks a verified package as `version` and makes it current. On failure the
// installation is left as it was. Throws AppError (Other).
void install_release_package(const std::filesystem::path& root, const PackageFile& package,
                             std::string_view version);

// What a restart should run: the current version's program when this copy was
// installed from a release package, else the running program itself.
std::filesystem::path restart_program(const UpdaterConfig& config);

}  // namespace zelt::platform
