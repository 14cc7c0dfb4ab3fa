#pragma once
// Release packages of this very build, made by `make package` (through
// packaging/make_package.sh: the build's program stamped, nothing compiled),
// and the programs a person runs from them in a home folder of the test's.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/release_fixtures.h"

namespace zelt::testing {

struct ReleaseFiles {
  std::filesystem::path package;  // zelt-<version>-<target>.tar.gz
  std::string bytes;              // the package file's content
  std::string signature;          // its .minisig file
  std::string feed;               // the latest.json written beside it
};

struct PackagingOptions {
  std::string version;
  std::string feed;      // the update feed stamped into the program
  std::string base_url;  // where latest.json says the package is
  const MinisignKeyPair* signing_key = nullptr;
  const MinisignKeyPair* update_key = nullptr;  // the key stamped in; none: the signing key's
};

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + signal
  std::string out;
  std::string err;
  long peak_memory_kib = 0;  // the most memory the process held at once (its peak resident set)
};

// Runs `argv` as a person with this home folder would (HOME set, the XDG data
// and configuration folders left to their defaults under it) and waits for it.
ProgramRun run_in_home(const std::filesystem::path& home, const std::vector<std::string>& argv);

// Runs `argv` with the test's own environment and `input` as its standard
// input, and waits for it.
ProgramRun run_with_input(const std::vector<std::string>& argv, const std::string& input);

// Starts `argv` the same way without waiting, its error output going to
// `stderr_file`; the process id, or -1 when it could not start.
int start_in_home(const std::filesystem::path& home, const std::vector<std::string>& argv,
                  const std::filesystem::path& stderr_file);

// Runs `make package` on this build into `out_dir`, as a person runs it in the
// checkout with folders relative to it; the run itself, for a test of its refusals.
ProgramRun run_packaging(const std::filesystem::path& out_dir, const PackagingOptions& options);
// The same, and its files; std::runtime_error with the script's words when it fails.
ReleaseFiles package_this_build(const std::filesystem::path& out_dir, const PackagingOptions& options);

// The paths below `root` with their kind, permissions, size, change time and
// link target: what shows that nothing was written, without reading the files.
std::map<std::string, std::string> tree_listing(const std::filesystem::path& root);

}  // namespace zelt::testing
