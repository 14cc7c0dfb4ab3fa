// The export without a window: the temporary page is private and goes with
// the export, and a process without a window says so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "commands/pdf/export_page.h"
#include "core/files.h"
#include "command_table/calls.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

// Looks at the folder's direct entries and matches on the name prefix; rfind with position 0
// succeeds only at the start of the name.
std::vector<std::filesystem::path> export_pages(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("zelt-export-", 0) == 0) out.push_back(entry.path());
  return out;
}

TEST(ExportPage, IsReadableByItsOwnerAloneAndGoesWithTheExport) {
  TempDir tmp;
  const auto folder = tmp.path() / "a folder";
  // The space in the folder name is deliberate: it forces the file address further down to differ
  // from the plain path.
  create_dirs(folder);
  ::setenv("TMPDIR", folder.c_str(), 1);
  std::filesystem::path path;
  {
    pdf_export::ExportPage page("<!doctype html><p>private note</p>");
    path = page.path();
    EXPECT_EQ(path.parent_path(), folder);
    const std::string name = path.filename().string();
    // The prefix is followed by 36 characters and the five of ".html".
    EXPECT_EQ(name.size(), std::string("zelt-export-").size() + 36 + 5) << name;
    EXPECT_EQ(name.substr(name.size() - 5), ".html");
    EXPECT_EQ(read_file_or_throw(path), "<!doctype html><p>private note</p>");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Joining with "" adds the trailing slash. Just the first space is replaced, so the temporary
    // root itself must contain none: "a folder/" becomes "a%20folder/".
    EXPECT_EQ(page.address(), "file://" + (folder / "").string().replace((folder / "").string().find(' '), 1, "%20") + name);
  }
  // The inner scope has ended, so the page's destructor must have removed the file.
  EXPECT_FALSE(std::filesystem::exists(path));
  ::unsetenv("TMPDIR");
}

TEST(ExportPdfNative, AProcessWithoutAWindowSaysSoAndLeavesNothing) {
  TestCore t;
  TempDir tmp;
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const auto out = tmp.path() / "out.pdf";
  Answer a = call_sync(*t, "export_pdf_native",
                       Json{{"args", {{"html", "<p>x</p>"}, {"path", out.string()}}}});
  ::unsetenv("TMPDIR");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, Json("window: there is no window in this process"));
  // The refusal must leave neither a temporary page nor an output file behind.
  EXPECT_TRUE(export_pages(tmp.path()).empty());
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace zelt::testing
