#pragma once
// Which package files belong to the installation: the root packages and
// everything they depend on, as the (pinned) lock file names them, each with
// the digest the lock file gives for its file.
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::python {

struct LockFileEntry {
  std::string file_name;  // passes is_runtime_file_name
  std::string sha256;     // the lock file's digest in lower case, 64 bytes
};

// The entries of the root packages and their dependencies, each package once,
// ordered by package name (byte order). Throws AppError Other: "the lock file
// has no packages", "the lock file has no package {}", "the lock file entry
// for {} is not usable".
std::vector<LockFileEntry> resolve_lock_packages(const Json& lock);
// One package's entry from the lock file's "packages" object.
LockFileEntry read_lock_entry(const Json& packages, const std::string& package);

}  // namespace zelt::python
