/*
 * Covers the rules for which paths may be served or written and which addresses may be opened, and
 * the thread that builds the application context. Glob patterns are tried on plain strings first,
 * then through resolve_asset_path on a real folder tree with links. resolve_asset_path returns a
 * refusal with a status, whereas resolve_in_data_dir throws AppError. The remaining tests filter
 * addresses by scheme and build a context on a separate thread, including a build that fails.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/files.h"
#include "desktop/addresses.h"
#include "desktop/app_context.h"
#include "desktop/path_scope.h"
#include "support/test_core.h"

namespace zelt::desktop {
namespace {

using zelt::testing::TempDir;

TEST(GlobTest, SegmentsAndDepth) {
  EXPECT_TRUE(glob_match("/d/figures/**", "/d/figures/a.png"));
  EXPECT_TRUE(glob_match("/d/figures/**", "/d/figures/calc/x/y.png"));
  EXPECT_TRUE(glob_match("/d/figures/*/**", "/d/figures/calc/y.png"));
  EXPECT_TRUE(glob_match("/d/*/a", "/d/x/a"));
  EXPECT_FALSE(glob_match("/d/*/a", "/d/x/y/a"));
  EXPECT_FALSE(glob_match("/d/figures/**", "/d/figures2/a.png"));
  EXPECT_FALSE(glob_match("/d/figures/**", "/d/zelt.db"));
  EXPECT_FALSE(glob_match("/d/figures/**", "figures/a.png"));
}

class AssetScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = root / "data";
    for (const char* f : {"figures/calc/plot.png", "documents/a.pdf", "workspace/s1/note.md", "zelt.db",
                          "html-preview/p.html"}) {
      create_dirs((data / f).parent_path());
      write_file_atomic(data / f, "x");
    }
    write_file_atomic(root / "secret.txt", "secret");
    // One link leads out of the data directory and the other to a file in an allowed folder. They
    // get 403 and 200, so the target decides and not the fact that it is a link.
    std::filesystem::create_symlink(root / "secret.txt", data / "workspace/s1/escape.txt");
    std::filesystem::create_symlink(data / "figures/calc/plot.png", data / "workspace/s1/inside.png");
    // $APPDATA is replaced by the data directory passed along with the patterns. No photo-staging
    // folder exists here, and its pattern must not disturb the others.
    patterns = {"$APPDATA/figures/**",   "$APPDATA/figures/*/**",      "$APPDATA/documents/**",
                "$APPDATA/workspace/**", "$APPDATA/photo-staging/**", "$APPDATA/html-preview/**"};
  }
  // Turns both outcomes into one number. 200 is this helper's own mark for an accepted path, while
  // a refusal brings its own status.
  int status(const std::string& path) {
    auto r = resolve_asset_path(patterns, data, path);
    if (std::holds_alternative<std::filesystem::path>(r)) return 200;
    return std::get<ScopeRefusal>(r).status;
  }
  TempDir root;
  std::filesystem::path data;
  std::vector<std::string> patterns;
};

TEST_F(AssetScopeTest, OnlyTheAllowedFolders) {
  EXPECT_EQ(status((data / "figures/calc/plot.png").string()), 200);
  EXPECT_EQ(status((data / "documents/a.pdf").string()), 200);
  EXPECT_EQ(status((data / "html-preview/p.html").string()), 200);
  EXPECT_EQ(status((data / "workspace/s1/inside.png").string()), 200);
  // Lies in the data directory, but no pattern covers it. The next path reaches the same file
  // through an allowed folder and must get the same answer.
  EXPECT_EQ(status((data / "zelt.db").string()), 403);
  EXPECT_EQ(status((data / "figures/../zelt.db").string()), 403);
  EXPECT_EQ(status((data / "workspace/s1/escape.txt").string()), 403);
  EXPECT_EQ(status((root / "secret.txt").string()), 403);
  EXPECT_EQ(status("relative/figures/x.png"), 403);
  // A missing file gets 404 when its folder is allowed. The relative path above names no existing
  // file either and gets 403.
  EXPECT_EQ(status((data / "figures/missing.png").string()), 404);
  auto r = resolve_asset_path(patterns, data, (data / "zelt.db").string());
  EXPECT_EQ(std::get<ScopeRefusal>(r).message,
            "asset protocol not configured to allow the path: " + (data / "zelt.db").string());
}

TEST_F(AssetScopeTest, FileServiceStaysInTheDataDirectory) {
  EXPECT_EQ(resolve_in_data_dir(data, (data / "documents/new.bin").string()), data / "documents/new.bin");
  // Neither the file nor its parent folders exist yet. The path is still accepted, since a write
  // has to be resolved before it can create anything.
  EXPECT_EQ(resolve_in_data_dir(data, (data / "new/dir/file").string()), data / "new/dir/file");
  EXPECT_EQ(resolve_in_data_dir(data, data.string()), data);
  // Covers a way out by "..", a path outside, a link leading out, a relative path and an unrelated
  // absolute one. The message must repeat each exactly as given, with its ".." unresolved.
  for (const std::string& bad : {(data / "../secret.txt").string(), (root / "secret.txt").string(),
                                 (data / "workspace/s1/escape.txt").string(), std::string("documents/x"),
                                 std::string("/etc/passwd")}) {
    try {
      resolve_in_data_dir(data, bad);
      ADD_FAILURE() << bad;
    } catch (const AppError& e) {
      EXPECT_EQ(e.display(), "forbidden path: " + bad);
    }
  }
}

TEST(AddressesTest, OnlyWebMailAndTelephoneOpen) {
  for (const char* ok : {"https://example.com/x", "http://localhost:3000", "mailto:a@b.c", "tel:+491234", "HTTPS://E.com"})
    EXPECT_TRUE(is_openable_address(ok)) << ok;
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "zelt://join/x", "ftp://x", "/usr/bin/xterm",
                          "smb://host/share", "https://"})
    EXPECT_FALSE(is_openable_address(bad)) << bad;
}

TEST(AddressesTest, DeepLinksOfTheSchemeOnly) {
  // The last entry has the right scheme but is 9007 characters long and is dropped for its length.
  // Kept addresses retain their order and their spelling.
  std::vector<std::string> in = {"zelt://join?x=1", "https://example.com", "ZELT://Invite", "file:///x",
                                 "zelt://" + std::string(9000, 'a')};
  EXPECT_EQ(deep_link_addresses(in), (std::vector<std::string>{"zelt://join?x=1", "ZELT://Invite"}));
}

TEST(ContextThreadTest, BuildsOnItsOwnThread) {
  AppContext ctx = build_app_context_on_thread([&] {
    // Deep enough to need more than a small default stack of some systems.
    volatile char big[4 * 1024 * 1024];
    // The array is volatile, so the compiler may not drop this write and with it the use of the
    // stack.
    big[0] = 1;
    (void)big[0];
    AppContext c;
    c.csp = "built";
    return c;
  });
  EXPECT_EQ(ctx.csp, "built");
}

TEST(ContextThreadDeathTest, AFailedBuildExitsWithStatus101) {
  // The statement runs in a child process, so its exit does not end the test run. The text of the
  // exception must appear on standard error after the fixed message.
  EXPECT_EXIT(build_app_context_on_thread([]() -> AppContext { throw std::runtime_error("broken table"); }),
              ::testing::ExitedWithCode(101), "The generated application context failed during its creation: broken table");
}

}  // namespace
}  // namespace zelt::desktop
