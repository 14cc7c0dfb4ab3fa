/*
 * Installs release packages into throwaway folders and checks the resulting tree on disk. Each
 * version gets a folder of its own under "versions", and the link "current" chooses the one that
 * runs, so an update adds a folder and moves the link. A package that is refused must leave the
 * tree exactly as it was, which is checked by comparing snapshots from before and after. The last
 * test covers which program a restart starts, with and without a configured installation folder.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/files.h"
#include "platform/updater/installation.h"
#include "support/release_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::PackageEntry;

// Installs the package's bytes as the updater does, from a downloaded file.
void install(const fs::path& root, const std::string& bytes) {
  // The download lies outside the installation root, so it cannot show up in the tree that the
  // tests inspect. The folder is declared before the package file and so outlives it.
  testing::TempDir downloads;
  platform::PackageFile package(downloads.path());
  package.append(bytes);
  platform::install_release_package(root, package, "0.3.5");
}

// Gives the refusal as text so that a table can compare it. Only AppError is turned into text; any
// other exception escapes and fails the test. An unexpected success returns "(installed)", which
// matches no expected message.
std::string install_refusal(const fs::path& root, const std::string& package) {
  try {
    install(root, package);
  } catch (const AppError& e) {
    return e.display();
  }
  return "(installed)";
}

TEST(InstallationTest, NewVersionBecomesCurrentBesideTheOld) {
  testing::TempDir dir;
  testing::make_installation(dir.path(), "0.3.4", "old program");
  install(dir.path(), testing::make_release_package("new program"));

  // The link's target is relative, so it does not depend on where the root lies.
  EXPECT_EQ(fs::read_symlink(dir / "current"), "versions/0.3.5");
  EXPECT_EQ(read_file_or_throw(dir / "current/bin/zelt"), "new program");
  EXPECT_EQ(fs::status(dir / "current/bin/zelt").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(read_file_or_throw(dir / "current/share/program"), "new program");  // a link inside
  EXPECT_EQ(read_file_or_throw(dir / "versions/0.3.4/bin/zelt"), "old program");  // kept: it may be running

  // The same version again goes beside it; the oldest, neither previous nor running, goes.
  install(dir.path(), testing::make_release_package("again"));
  // The helper installs under "0.3.5" each time, so this second run meets an existing folder and
  // takes the name "0.3.5~2" instead of overwriting it.
  EXPECT_EQ(fs::read_symlink(dir / "current"), "versions/0.3.5~2");
  EXPECT_TRUE(fs::exists(dir / "versions/0.3.5"));
  EXPECT_FALSE(fs::exists(dir / "versions/0.3.4"));
  // Lists the whole top level, so that a temporary file or folder left behind by the installation
  // would fail the test.
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(dir.path())) top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"current", "versions"}));
}

TEST(InstallationTest, UnsafeOrBrokenPackagesChangeNothing) {
  struct Case {
    const char* what;
    std::vector<PackageEntry> entries;
    std::string message;
  };
  const auto program = testing::file_entry("bin/zelt", "new", 0755);
  auto outside = [](const char* path) {
    return "The update package cannot be installed: its entry \"" + std::string(path) +
           "\" would be written outside the installation.";
  };
  // Links are judged by where they really lead. From bin/up, "../../x" goes up once to the package
  // root and a second time out of it. With l pointing to ".", the target "l/l/.." looks as if it
  // shortens to "l", but on disk l/l is the root itself and ".." leaves it. An entry written
  // through a link is refused even when that link stays inside, as lnk does.
  std::vector<Case> cases = {
      {"absolute path", {program, testing::file_entry("/tmp/evil", "x")}, outside("/tmp/evil")},
      {"parent part", {program, testing::file_entry("bin/../../evil", "x")}, outside("bin/../../evil")},
      {"link to an absolute path", {program, testing::link_entry("etc", "/etc")}, outside("etc")},
      {"link climbing out", {program, testing::link_entry("bin/up", "../../x")}, outside("bin/up")},
      {"link climbing through links", {program, testing::link_entry("l", "."), testing::link_entry("x", "l/l/..")},
       outside("x")},
      {"path through a link",
       {program, testing::link_entry("lnk", "bin"), testing::file_entry("lnk/other", "x")},
       outside("lnk/other")},
      {"hard link to outside", {program, {PackageEntry::Kind::HardLink, "h", "../x", 0644}}, outside("h")},
      {"device or pipe",
       {program, {PackageEntry::Kind::Fifo, "pipe", "", 0644}},
       "The update package cannot be installed: its entry \"pipe\" is neither a file, a folder nor a link."},
      {"no program", {testing::file_entry("readme", "x")},
       "The update package cannot be installed: it holds no program bin/zelt."},
      {"program not executable", {testing::file_entry("bin/zelt", "x", 0644)},
       "The update package cannot be installed: it holds no program bin/zelt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    testing::make_installation(dir.path(), "0.3.4", "old program");
    auto before = testing::snapshot_tree(dir.path());
    EXPECT_EQ(install_refusal(dir.path(), testing::make_tar_gz(c.entries)), c.message);
    // The valid bin/zelt in most of these packages must not have been left behind either, although
    // it comes before the bad entry.
    EXPECT_EQ(testing::snapshot_tree(dir.path()), before);
  }

  testing::TempDir dir;
  testing::make_installation(dir.path(), "0.3.4", "old program");
  auto before = testing::snapshot_tree(dir.path());
  // Content that does not compress, so that half of the archive ends inside it.
  std::string noise(65536, '\0');
  std::uint32_t x = 12345;
  // A simple generator with a fixed start, so every run gets the same bytes. The unsigned product
  // wraps at 32 bits by definition, and the shift by 24 keeps the top byte.
  for (auto& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  std::string truncated = testing::make_release_package(noise);
  truncated.resize(truncated.size() / 2);
  std::string truncated_refusal = install_refusal(dir.path(), truncated);
  // Only the start of the message is fixed; the rest may vary with how reading the archive fails.
  EXPECT_EQ(truncated_refusal.rfind("The update package cannot be installed: it ", 0), 0u)
      << truncated_refusal;
  EXPECT_EQ(install_refusal(dir.path(), "not an archive").rfind("The update package cannot be installed: ", 0), 0u);
  EXPECT_EQ(testing::snapshot_tree(dir.path()), before);
}

TEST(InstallationTest, TheRootMustBeThereAndWritable) {
  testing::TempDir dir;
  EXPECT_EQ(install_refusal(dir / "missing", testing::make_release_package("p")),
            "Could not install the update: the folder " + (dir / "missing").string() + " does not exist.");
  // Root may write despite the permission bits, so the refusal could not be provoked there.
  if (::geteuid() != 0) {
    testing::make_installation(dir.path(), "0.3.4", "old");
    fs::permissions(dir.path(), fs::perms(0555));
    EXPECT_EQ(install_refusal(dir.path(), testing::make_release_package("p")),
              "Zelt cannot update itself in " + dir.path().string() +
                  ": the folder is not writable. Update it the way it was installed.");
    // Gives back write permission, without which the temporary folder's contents could not be
    // deleted.
    fs::permissions(dir.path(), fs::perms(0755));
  }
}

TEST(InstallationTest, RestartRunsTheCurrentProgram) {
  testing::TempDir dir;
  testing::make_installation(dir.path(), "0.3.4", "old");
  UpdaterConfig config;
  config.install_dir = dir.path();
  // The path goes through the link and names no version, so a restart after an update picks up the
  // new program.
  EXPECT_EQ(platform::restart_program(config), dir.path() / "current/bin/zelt");
  // The test program was not installed from a package: a restart runs it again.
  EXPECT_EQ(platform::restart_program(UpdaterConfig{}), fs::read_symlink("/proc/self/exe"));
  EXPECT_THROW(platform::find_installation_root(UpdaterConfig{}), AppError);
}

}  // namespace
}  // namespace zelt
