#pragma once
// What a fetched repository's working tree holds, read before a first sync
// decides whether to ask the user: its records per table, the computers that
// wrote into it, and which of this computer's documents it already carries.
// Read only; nothing here follows a link out of the tree or fails.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::git_sync {

struct RepositoryMachine {
  std::string id;
  std::string name;
  std::string app_version;
  std::string last_export;
  bool operator==(const RepositoryMachine&) const = default;
};

// The entries of records/<table> in the tree; 0 when that folder is missing or
// cannot be read.
std::uint64_t count_repository_records(const std::filesystem::path& tree, std::string_view table);

// The files of the tree's machines folder that hold a JSON object, newest
// `last_export` first (texts compared byte by byte; equal ones keep the
// listing's order). A member that is missing or no text reads as "".
std::vector<RepositoryMachine> read_repository_machines(const std::filesystem::path& tree);

// How many of the hashes name at least one document record of the tree.
std::uint64_t count_shared_documents(const std::filesystem::path& tree, const std::vector<std::string>& hashes);

}  // namespace zelt::git_sync
