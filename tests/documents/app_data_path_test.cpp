/*
 * Checks the guard that lets a path through only if it leads into the app data directory. The
 * first test covers the plain comparison of two paths; the others cover the full guard, which
 * resolves links and `..` on disk and then answers with the canonical path or an error. The
 * helpers turn both outcomes into strings, so one table can hold accepted and refused paths side
 * by side.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/error.h"
#include "core/files.h"
#include "documents/app_data_path.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

TEST(PathIsWithinTest, ComparesWholeComponents) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  };
  // "/a/b2" begins with the characters of "/a/b", but its second component is b2 and not b, so it
  // is outside. A slash at the end of the folder changes nothing, and "/" holds each absolute
  // path.
  const Case cases[] = {
      {"/a/b", "/a/b", true},      {"/a/b/c/d", "/a/b", true}, {"/a/b2", "/a/b", false},
      {"/a/b2/c", "/a/b", false},  {"/a", "/a/b", false},      {"/x/a/b", "/a/b", false},
      {"/anything", "/", true},    {"/a/b/c", "/a/b/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(path_is_within(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

// What the guard gives: "= " and the canonical path, or the text the page would see.
std::string guard(const Core& core, const std::string& path) {
  try {
    return "= " + documents::resolve_existing_app_data_path(core, path).string();
  } catch (const AppError& e) {
    return e.display();
  }
}

std::string accepted(const fs::path& canonical) { return "= " + canonical.string(); }

TEST(AppDataPathGuardTest, AcceptsOnlyWhatResolvesInsideTheDataDirectory) {
  testing::TestCore t;
  const fs::path root = t.root->path();
  const fs::path data = t.data_dir;
  // Also makes the data directory itself, which TestCore leaves unmade.
  create_dirs(data / "documents");
  write_file_atomic(data / "documents/a.txt", "a");
  write_file_atomic(root / "outside.txt", "o");
  // The sibling's path begins with the data directory's whole path, so a comparison by characters
  // would let it in.
  create_dirs(root / "datax");
  write_file_atomic(root / "datax/b.txt", "b");
  fs::create_symlink(data / "documents/a.txt", data / "inner-link");
  fs::create_symlink(root / "outside.txt", data / "documents/outer-link");
  // Expected paths start from the canonical directory because the guard returns canonical paths,
  // and the temporary folder may itself be reached through a link.
  const fs::path canonical_data = fs::canonical(data);
  const std::string denied = "Access denied: path outside app data directory";

  struct Case {
    const char* story;
    std::string path;
    std::string outcome;
  };
  // A path must exist before its place is judged: the missing ones get "Not found" with the path
  // as received, `..` included. That is why "nope/../documents/a.txt" fails although its text
  // leads back to a real file. The working directory does exist, so "." is denied instead.
  const Case cases[] = {
      {"a file inside", (data / "documents/a.txt").string(), accepted(canonical_data / "documents/a.txt")},
      {"a folder inside: the kind is not checked", (data / "documents").string(), accepted(canonical_data / "documents")},
      {"the data directory itself", data.string(), accepted(canonical_data)},
      {"a way through .. that ends inside", (data / "documents/../documents/./a.txt").string(),
       accepted(canonical_data / "documents/a.txt")},
      {"a link inside leading inside gives its target", (data / "inner-link").string(),
       accepted(canonical_data / "documents/a.txt")},
      {"a link inside leading outside", (data / "documents/outer-link").string(), denied},
      {"a way through .. that ends outside", (data / "../outside.txt").string(), denied},
      {"a sibling named like the data directory plus one character", (root / "datax/b.txt").string(), denied},
      {"a missing file, named as received", (data / "documents/missing.txt").string(),
       "Not found: File not found: " + (data / "documents/missing.txt").string()},
      {"a missing folder on the way", (data / "nope/../documents/a.txt").string(),
       "Not found: File not found: " + (data / "nope/../documents/a.txt").string()},
      {"a relative path is the working directory's", ".", denied},
      {"a relative path that the working directory lacks", "no-such-folder-here/a.txt",
       "Not found: File not found: no-such-folder-here/a.txt"},
      {"an empty path", "", "Not found: File not found: "},
  };
  for (const auto& c : cases) EXPECT_EQ(guard(*t, c.path), c.outcome) << c.story;
}

TEST(AppDataPathGuardTest, ADataDirectoryNotMadeYetIsAnIoFailure) {
  testing::TestCore t;
  // The file is missing too, yet the answer is not "File not found": the data directory is
  // resolved before the path, and its own failure is what gets reported.
  EXPECT_EQ(guard(*t, (t.data_dir / "a.txt").string()), "IO error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace zelt
