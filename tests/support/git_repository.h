#pragma once
// A git repository made with libgit2 for tests: commits of chosen files, by a
// chosen author at a chosen time, without any git configuration of the machine
// and without a checkout.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "git_sync/git_library.h"

namespace zelt::testing {

// A file's new bytes, or none to delete it.
using FileChange = std::pair<std::string, std::optional<std::string>>;

struct CommitAuthor {
  std::string name = "Zelt on Lab";
  std::int64_t time = 1'700'000'000;  // seconds since the epoch
  int offset_minutes = 0;
};

class TestRepository {
 public:
  // Creates the repository in the folder (made when missing), HEAD on "main".
  explicit TestRepository(const std::filesystem::path& dir);

  // Commits HEAD's tree with the changes on top of HEAD; gives the commit id.
  std::string commit(const std::vector<FileChange>& changes, const CommitAuthor& author = {});

  git_repository* get() const { return repo_.get(); }

 private:
  git_sync::Repository repo_;
};

}  // namespace zelt::testing
