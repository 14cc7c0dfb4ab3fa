// A release from a person's side: two packages of this build, 0.3.4 and 0.3.5,
// made as `make package` makes them; 0.3.4 installed into a home folder of the
// test's with the one command docs/updates.md gives; 0.3.5 and its latest.json
// served on 127.0.0.1 and signed with a key of the test's, which the packages
// carry as their update key.
#include <gtest/gtest.h>


#include "core/base64.h"
#include "core/files.h"
#include "core/json.h"
#include "platform/updater/release_feed.h"
#include "platform/updater/self_updater.h"
#include "support/http_server.h"
#include "support/release_build.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// The feed on 127.0.0.1, the release key, and a home folder.
class ReleaseRoadTest : public ::testing::Test {
 protected:
  TempDir keys;
  MinisignKeyPair key{keys / "release"};
  TestHttpServer feed;
  TempDir out;
  TempDir home;

  PackagingOptions options(std::string version, const MinisignKeyPair& signing) {
    return {std::move(version), feed.url("/latest.json"), feed.origin(), &signing, &key};
  }
  ReleaseFiles package(const std::string& version) { return package_this_build(out / version, options(version, key)); }

  fs::path root() const { return home / ".local/lib/zelt"; }
  fs::path command() const { return home / ".local/bin/zelt"; }
  fs::path entry() const { return home / ".local/share/applications/dev.zelt.desktop.desktop"; }
  fs::path icon() const { return home / ".local/share/icons/hicolor/scalable/apps/dev.zelt.desktop.svg"; }

  // The one command of docs/updates.md: the installer out of the package, run on the package.
  ProgramRun install(const ReleaseFiles& release) {
    return run_in_home(home.path(), {"sh", "-c", "tar -xzOf \"$0\" install.sh | sh -s -- \"$0\"",
                                     release.package.string()});
  }
  ProgramRun zelt(const std::string& option) { return run_in_home(home.path(), {command().string(), option}); }

  // The feed as make package wrote it, with the package beside it.
  void publish(const ReleaseFiles& release) {
    feed.serve("/" + release.package.filename().string(), release.bytes, 200, "application/gzip");
    feed.serve("/latest.json", release.feed);
  }
  // The feed offers `version` with this package file and signature.
  void publish(const std::string& version, const std::string& bytes, const std::string& signature) {
    const std::string name = platform::release_package_name(version, platform::release_target());
    feed.serve("/" + name, bytes, 200, "application/gzip");
    Json latest = {{"version", version}};
    latest["platforms"][platform::release_target()] = {{"url", feed.url("/" + name)},
                                                       {"signature", base64_encode(signature)}};
    feed.serve("/latest.json", latest.dump());
  }
};

// One story, since each package is a whole build's program: install, update,
// the refusals, a missing Debian package, and uninstalling.
TEST_F(ReleaseRoadTest, APersonInstallsTheReleaseAndItUpdatesItselfToTheNext) {
  const ReleaseFiles first = package("0.3.4");
  const ReleaseFiles second = package("0.3.5");

  ProgramRun installed = install(first);
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_NE(installed.out.find("Zelt 0.3.4 is installed."), std::string::npos) << installed.out;

  // The layout the updater keeps up, and what the desktop lists.
  EXPECT_EQ(fs::read_symlink(root() / "current"), "versions/0.3.4");
  EXPECT_TRUE(fs::is_regular_file(root() / "versions/0.3.4/bin/zelt"));
  EXPECT_EQ(fs::read_symlink(command()), root() / "current/bin/zelt");
  std::string desktop = read_file(entry()).value_or("");
  EXPECT_NE(desktop.find("Name=Zelt\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("Exec=" + (root() / "current/bin/zelt").string() + " %u\n"), std::string::npos)
      << desktop;
  EXPECT_NE(desktop.find("Icon=dev.zelt.desktop\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=x-scheme-handler/zelt;\n"), std::string::npos) << desktop;
  EXPECT_NE(read_file(home / ".config/mimeapps.list").value_or("").find("x-scheme-handler/zelt=dev.zelt.desktop.desktop"),
            std::string::npos);
  EXPECT_NE(read_file(icon()).value_or("").find("<svg"), std::string::npos);
  EXPECT_EQ(zelt("--version").out, "Zelt 0.3.4\n");

  {
    SCOPED_TRACE("the update");
    publish(second);
    ProgramRun update = zelt("--update");
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.out, "Zelt 0.3.5 is installed; it starts the next time Zelt starts.\n");
    auto download = feed.requests().back();
    EXPECT_EQ(download.path, "/" + second.package.filename().string());
    EXPECT_EQ(download.header("User-Agent").value_or(""), "Zelt/0.3.4");
    // The next start is the new version, from `current`; the one before stays.
    EXPECT_EQ(fs::read_symlink(root() / "current"), "versions/0.3.5");
    EXPECT_TRUE(fs::is_regular_file(root() / "versions/0.3.4/bin/zelt"));
    EXPECT_EQ(zelt("--version").out, "Zelt 0.3.5\n");
    EXPECT_EQ(fs::canonical(icon()), fs::canonical(root() / "versions/0.3.5/share/icons/hicolor/scalable/apps/dev.zelt.desktop.svg"));
    EXPECT_EQ(zelt("--update").out, "Zelt 0.3.5 is the latest version.\n");
  }

  std::string tampered = second.bytes;
  tampered[tampered.size() / 2] ^= 0x20;
  struct Refusal {
    const char* what;
    std::string bytes, signature, sentence;
  };
  const Refusal refusals[] = {
      {"a package changed after it was signed", tampered, second.signature,
       "The update's signature does not match the downloaded package, so it was not installed.\n"},
      {"an old package, with its own signature, offered as a newer version", first.bytes, first.signature,
       "The update's signature was made for another package than zelt-0.3.6-" + platform::release_target() +
           ".tar.gz, so it was not installed.\n"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    publish("0.3.6", r.bytes, r.signature);
    auto before = tree_listing(home.path());
    ProgramRun update = zelt("--update");
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(update.err, r.sentence);
    EXPECT_EQ(tree_listing(home.path()), before);
    EXPECT_EQ(zelt("--version").out, "Zelt 0.3.5\n");
  }

  {
    SCOPED_TRACE("a Debian package the program needs is missing");
    const fs::path list = root() / "current/share/zelt/runtime-packages";
    const std::string listed = read_file_or_throw(list);
    write_file_atomic(list, listed + "zelt-test-missing-library\n");
    ProgramRun start = zelt("--version");
    EXPECT_EQ(start.status, 1);
    EXPECT_EQ(start.out, "");
    EXPECT_EQ(start.err,
              "Zelt cannot start: it needs Debian packages that are not installed: zelt-test-missing-library. "
              "Install them with: sudo apt install zelt-test-missing-library\n");
    write_file_atomic(list, listed);
  }

  {
    SCOPED_TRACE("uninstalling");
    const fs::path data = home / ".local/share/dev.zelt.desktop";
    create_dirs(data);
    write_file_atomic(data / "zelt.db", "the person's records");
    ProgramRun removed = run_in_home(home.path(), {"sh", (root() / "current/install.sh").string(), "--uninstall"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, "Zelt is uninstalled. Its data stays in " + data.string() +
                               ", and the window's settings and your model folder in " +
                               (home / ".local/share/zelt").string() + ".\n");
    for (const fs::path& gone : {root(), command(), entry(), icon()})
      EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
    EXPECT_EQ(read_file(home / ".config/mimeapps.list").value_or("").find("dev.zelt.desktop"), std::string::npos);
    EXPECT_EQ(read_file(data / "zelt.db"), "the person's records");
  }
}

TEST_F(ReleaseRoadTest, APackageSignedWithAnotherKeyThanItsUpdateKeyIsNotMade) {
  MinisignKeyPair stranger{keys / "stranger"};
  ProgramRun run = run_packaging(out.path(), options("0.3.5", stranger));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("the signing key does not belong to the update key the program carries"), std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::is_empty(out.path()));
}

}  // namespace
}  // namespace zelt::testing
