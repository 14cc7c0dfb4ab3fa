#pragma once
// A signed-in core with its workspace, and the helpers the workspace tests
// share: files and links put straight on disk, and a folder beside the data
// directory that stands for the rest of the computer.
#include <filesystem>
#include <set>
#include <string>

#include "commands/signed_in_fixture.h"
#include "core/files.h"

namespace zelt::testing {

struct WorkspaceFixture : SignedInFixture {
  std::filesystem::path root() const { return t.data_dir / "workspace"; }
  // Outside the workspace; made empty for each test.
  std::filesystem::path outside() const { return t.root->path() / "outside"; }

  void SetUp() override {
    SignedInFixture::SetUp();
    create_dirs(root());
    create_dirs(outside());
  }

  // A file of the workspace with these bytes, its folders made.
  void put(const std::string& path, const std::string& bytes) {
    const auto file = root() / path;
    create_dirs(file.parent_path());
    write_file_atomic(file, bytes);
  }
  // A link at `path` that leads to `to` (as written: relative or absolute).
  void link(const std::string& path, const std::filesystem::path& to) {
    const auto at = root() / path;
    create_dirs(at.parent_path());
    std::filesystem::create_symlink(to, at);
  }
  std::string text_of(const std::string& path) { return read_file_or_throw(root() / path); }

  // Every name in the folder and below it, hidden ones too, relative to it.
  static std::set<std::string> names_below(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      names.insert(e.path().lexically_relative(folder).string());
    return names;
  }
};

}  // namespace zelt::testing
