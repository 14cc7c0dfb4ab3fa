// The release's installer in a home folder where other things already stand:
// another program's link where Zelt's command goes, a person's own file, an
// icon of someone else's, a desktop entry of a development build, and an
// installation folder that links to another disk. A small package stands in
// for the release: its bin/zelt answers the two options the installer asks
// of it.
#include <gtest/gtest.h>

#include "core/files.h"
#include "support/build_paths.h"
#include "support/release_build.h"
#include "support/release_fixtures.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// A raw string, so that the backslashes reach the shell's printf, which turns them into line
// breaks and %%u into %u. HOME is expanded when the script runs, which puts the entry into the
// test's home. Its Exec names the program under root()/current; an entry that starts another
// program is kept at uninstall.
constexpr const char* kProgram = R"(#!/bin/sh
case "$1" in
  --version) echo "Zelt 0.3.4" ;;
  --register-desktop-entry)
    mkdir -p "$HOME/.local/share/applications"
    printf '[Desktop Entry]\nName=Zelt\nExec=%s %%u\nMimeType=x-scheme-handler/zelt;\n' \
      "$HOME/.local/lib/zelt/current/bin/zelt" >"$HOME/.local/share/applications/dev.zelt.desktop.desktop" ;;
esac
)";

// Runs the real install.sh against a throwaway home and compares what it prints and what it leaves
// on disk. GoogleTest builds a new fixture for each test, so tests do not see each other's files,
// but the cases looped over inside one test share a home and have to clear up between rounds. The
// package lies in a folder of its own, outside the home.
class InstallerTest : public ::testing::Test {
 public:
  TempDir packages;
  TempDir home;
  // Declared after packages because its initial value is made from it. The version 0.3.4 also
  // stands in kProgram's answer and in the versions/0.3.4 paths the tests expect, so they change
  // together.
  fs::path package = packages / "zelt-0.3.4-linux-x86_64.tar.gz";

  void SetUp() override {
    write_file_atomic(package,
                      make_tar_gz({file_entry("bin/zelt", kProgram, 0755),
                                   file_entry("install.sh", read_file_or_throw(fs::path(source_dir()) / "packaging/install.sh"), 0755),
                                   file_entry("share/icons/hicolor/scalable/apps/dev.zelt.desktop.svg", "<svg/>")}));
  }

  fs::path root() const { return home / ".local/lib/zelt"; }
  fs::path command() const { return home / ".local/bin/zelt"; }
  fs::path icon() const { return home / ".local/share/icons/hicolor/scalable/apps/dev.zelt.desktop.svg"; }
  fs::path entry() const { return home / ".local/share/applications/dev.zelt.desktop.desktop"; }

  ProgramRun install() {
    // The package is passed as $0 of the small script: tar writes install.sh to standard output,
    // and the second sh reads it from there with the package as its first argument. A pipeline
    // ends with the status of its last command, so the status seen is the installer's.
    return run_in_home(home.path(), {"sh", "-c", "tar -xzOf \"$0\" install.sh | sh -s -- \"$0\"", package.string()});
  }
  // Runs the copy of the script that the installation keeps under current, so an install has to
  // have succeeded before.
  ProgramRun uninstall() { return run_in_home(home.path(), {"sh", (root() / "current/install.sh").string(), "--uninstall"}); }
  // Uninstall output is compared as a whole, so the wording and the final full stop count, and
  // these lines have to come before the closing text of uninstalled().
  std::string left(const fs::path& path, const std::string& why) const {
    return "Left " + path.string() + " as it is: " + why + ".\n";
  }
  std::string uninstalled() const {
    return "Zelt is uninstalled. Its data stays in " + (home / ".local/share/dev.zelt.desktop").string() +
           ", and the window's settings and your model folder in " + (home / ".local/share/zelt").string() + ".\n";
  }
};

void put(const fs::path& file, const std::string& text) {
  create_dirs(file.parent_path());
  write_file_atomic(file, text);
}

// What stands where the installer would put its own, and how to tell it is still there.
struct Foreign {
  const char* story;
  // A pointer to one of the fixture's path methods; the loop calls it on the running test to get
  // the path in that test's home.
  fs::path (InstallerTest::*where)() const;
  bool link;  // a link to another file; else a file of its own
};

TEST_F(InstallerTest, WhatAnotherProgramOrThePersonPutThereIsLeftAndNamed) {
  const Foreign cases[] = {
      {"another program's link where the command goes", &InstallerTest::command, true},
      {"a file of the person's where the command goes", &InstallerTest::command, false},
      {"another icon's link where Zelt's icon goes", &InstallerTest::icon, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    const fs::path path = (this->*c.where)();
    const fs::path other = home / "other-program";
    write_file_atomic(other, "#!/bin/sh\necho other\n");
    create_dirs(path.parent_path());
    if (c.link) fs::create_symlink(other, path);
    else write_file_atomic(path, "the person's own");
    // Asks about the link itself before reading, because read_file would follow a link and could
    // find the right text behind the wrong kind of entry.
    const auto standing = [&] {
      return c.link ? fs::is_symlink(path) && fs::read_symlink(path) == other
                    : !fs::is_symlink(path) && read_file(path) == "the person's own";
    };

    ProgramRun installed = install();
    ASSERT_EQ(installed.status, 0) << installed.err;
    // Searched for, not compared whole, since a successful install prints other lines as well.
    EXPECT_NE(installed.out.find(left(path, "Zelt did not make it")), std::string::npos) << installed.out;
    EXPECT_TRUE(standing());
    // The foreign entry does not stop the installation. The link is relative, so its stored text
    // is compared without the root.
    EXPECT_EQ(fs::read_symlink(root() / "current"), "versions/0.3.4");

    ProgramRun removed = uninstall();
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, left(path, "Zelt did not make it") + uninstalled());
    EXPECT_TRUE(standing());
    // symlink_status does not follow links, so a dangling link left behind would still count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root())));
    // The first two cases use the same place, so it has to be free again before the next one.
    fs::remove(path);
  }
}

TEST_F(InstallerTest, ADesktopEntryOfAnotherCopyOfZeltStaysAtUninstall) {
  ASSERT_EQ(install().status, 0);
  // A development build started since writes its own entry under the same name.
  const std::string development = "[Desktop Entry]\nName=Zelt\nExec=/src/zelt/build/zelt %u\nMimeType=x-scheme-handler/zelt;\n";
  // Replaces the entry the install has just registered. Its Exec line leads to a build folder
  // instead of root()/current/bin/zelt, and that is the difference uninstall has to notice.
  write_file_atomic(entry(), development);
  ProgramRun removed = uninstall();
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, left(entry(), "it starts another copy of Zelt") + uninstalled());
  EXPECT_EQ(read_file(entry()), development);
  for (const fs::path& gone : {root(), command(), icon()}) EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
}

TEST_F(InstallerTest, UninstallRemovesTheVersionsAndLeavesWhatItDidNotMake) {
  struct Case {
    const char* story;
    bool linked;  // the installation folder is a link to a folder on another disk
    std::string why;
  };
  const Case cases[] = {
      {"an installation folder that links to another disk", true,
       "it is a link Zelt did not make (the versions it held are removed)"},
      {"an installation folder holding a file of the person's", false, "it holds files Zelt did not put there"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    const fs::path disk = home / "disk/zelt";
    // Where the files really lie: behind the link in the first case, in root() itself in the
    // second. The checks below use it for both.
    const fs::path folder = c.linked ? disk : root();
    create_dirs(folder);
    write_file_atomic(folder / "notes.txt", "the person's notes");
    if (c.linked) {
      // In the linked case only the folder on the other disk exists so far, so the link's parent
      // has to be made first.
      create_dirs(root().parent_path());
      fs::create_symlink(disk, root());
    }

    ProgramRun installed = install();
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "versions/0.3.4/bin/zelt"));

    ProgramRun removed = uninstall();
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, left(root(), c.why) + uninstalled());
    // A link stays a link, and a real folder stays a real folder, since notes.txt keeps it from
    // being empty.
    EXPECT_EQ(c.linked, fs::is_symlink(root()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "versions")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "current")));
    EXPECT_EQ(read_file(folder / "notes.txt"), "the person's notes");
    for (const fs::path& gone : {command(), icon(), entry()}) EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
    fs::remove_all(home / "disk");
    // remove_all deletes a link without following it. If the first case's link stayed, the second
    // would find it where it needs a real folder.
    fs::remove_all(home / ".local/lib");
  }
}

TEST_F(InstallerTest, AFolderWhereTheCurrentLinkGoesStopsTheInstall) {
  // A real folder in the link's place. The install has to notice it before it writes: neither
  // versions nor the command may exist afterwards.
  create_dirs(root() / "current");
  ProgramRun installed = install();
  EXPECT_EQ(installed.status, 1);
  EXPECT_EQ(installed.err, (root() / "current").string() +
                               " is not the link an installation of Zelt keeps, so Zelt did not make it. Nothing was "
                               "installed.\n");
  EXPECT_FALSE(fs::exists(root() / "versions"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(command())));
}

TEST_F(InstallerTest, AHomeNoDesktopEntryCanNameStopsTheInstall) {
  // One name for each reason in the message: a percent sign, a line break as control character,
  // and the byte 0xFF, which does not occur in UTF-8.
  for (const char* name : {"100%", "a\nb", "a\xff"}) {
    SCOPED_TRACE(name);
    const fs::path odd = home / name;
    create_dirs(odd);
    ProgramRun installed =
        run_in_home(odd, {"sh", "-c", "tar -xzOf \"$0\" install.sh | sh -s -- \"$0\"", package.string()});
    EXPECT_EQ(installed.status, 1);
    EXPECT_EQ(installed.err, "Zelt cannot be installed under " + odd.string() +
                                 ": its path holds characters that a desktop entry cannot name (control characters, a "
                                 "percent sign, or bytes that are not UTF-8). Nothing was installed.\n");
    EXPECT_FALSE(fs::exists(odd / ".local"));
  }
}

TEST_F(InstallerTest, UninstallTakesTheWindowsCachesAndKeepsItsData) {
  ASSERT_EQ(install().status, 0);
  // What a window that ran leaves in the home, as the web engine lays it out.
  const fs::path caches = home / ".cache/zelt";
  put(caches / "WebKitCache/Version 17/salt", "salt");
  put(caches / "CacheStorage/salt", "salt");
  const fs::path data = home / ".local/share/zelt";
  put(data / "storage/localstorage.sqlite3", "settings");
  put(data / "models/model.onnx", "model");
  put(home / ".local/share/dev.zelt.desktop/zelt.db", "notes");
  // Shared by programs that use ONNX Runtime, so uninstall names it and leaves it, while Zelt's
  // own caches go.
  const fs::path runtime = home / ".cache/Microsoft/DeveloperTools/.onnxruntime";
  put(runtime / "deviceid", "device");

  ProgramRun removed = uninstall();
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out,
            left(runtime, "ONNX Runtime makes it for every program that uses it, so it may not be Zelt's alone") +
                uninstalled());
  EXPECT_FALSE(fs::exists(caches));
  EXPECT_EQ(read_file(data / "storage/localstorage.sqlite3"), "settings");
  EXPECT_EQ(read_file(data / "models/model.onnx"), "model");
  EXPECT_EQ(read_file(home / ".local/share/dev.zelt.desktop/zelt.db"), "notes");
  EXPECT_EQ(read_file(runtime / "deviceid"), "device");

  // A file of someone else's in the cache folder keeps the folder.
  ASSERT_EQ(install().status, 0);
  // The first uninstall removed the caches, so they are laid out anew, this time with a foreign
  // file beside them.
  put(caches / "WebKitCache/salt", "salt");
  put(caches / "mine.txt", "mine");
  // Without this the line about ONNX Runtime would appear again and the whole-output comparison
  // below would fail.
  fs::remove_all(home / ".cache/Microsoft");
  removed = uninstall();
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, left(caches, "it holds files Zelt did not put there") + uninstalled());
  // The known cache inside still goes; only the folder around the foreign file stays.
  EXPECT_FALSE(fs::exists(caches / "WebKitCache"));
  EXPECT_EQ(read_file(caches / "mine.txt"), "mine");
}

}  // namespace
}  // namespace zelt::testing
