/*
 * Checks file_delete and file_open_native on files in the data directory: what is left on disk,
 * what the recording opener was handed and which text a refusal carries. Both commands work on the
 * resolved path, which the link and the ".." cases show.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/files/files_fixture.h"

namespace zelt {
namespace {

using testing_files::FilesCore;

TEST(FileDeleteTest, RemovesOnceThenTheFileIsNotFound) {
  FilesCore f;
  create_dirs(f.data() / "documents");
  const auto path = (f.data() / "documents/a.pdf").string();
  write_file_atomic(path, "pdf");
  Answer first = f.call("file_delete", {{"path", path}});
  ASSERT_TRUE(first.ok) << first.value;
  EXPECT_TRUE(first.value.is_null());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(f.logged("file_delete: " + path));
  EXPECT_EQ(f.refusal("file_delete", {{"path", path}}), "Not found: File not found: " + path);
}

TEST(FileDeleteTest, ALinkInsideRemovesItsTargetAndAFolderStays) {
  FilesCore f;
  create_dirs(f.data() / "documents");
  write_file_atomic(f.data() / "documents/target.txt", "t");
  // The link and its target both lie in the data directory, so resolving the link does not lead
  // out of it.
  fs::create_symlink(f.data() / "documents/target.txt", f.data() / "link.txt");
  Answer a = f.call("file_delete", {{"path", (f.data() / "link.txt").string()}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_FALSE(fs::exists(f.data() / "documents/target.txt"));
  // The link now dangles. is_symlink looks at the link itself, while exists would follow it and
  // answer false.
  EXPECT_TRUE(fs::is_symlink(f.data() / "link.txt"));

  EXPECT_EQ(f.refusal("file_delete", {{"path", (f.data() / "documents").string()}}),
            "IO error: Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(f.data() / "documents"));
}

TEST(FileOpenNativeTest, OpensAllowedTypesWithTheCanonicalPath) {
  FilesCore f;
  create_dirs(f.data() / "documents");
  // The refused names are written too, so their refusals come from the type and not from a missing
  // file.
  for (const char* name : {"Report.PDF", "scan.TIF", "README", ".bashrc", "notes.", "photo.JpEg", "script.sh"})
    write_file_atomic(f.data() / "documents" / name, "x");

  struct Case {
    const char* name;
    std::string refusal;  // empty: opened, with this extension
    const char* extension;
  };
  // The extension is compared in lower case and without its dot: "Report.PDF" gives "pdf". A name
  // without a dot, one with only a leading dot and one ending in a dot all have an empty
  // extension, hence the bare "." in their refusals.
  const Case cases[] = {
      {"Report.PDF", "", "pdf"},
      {"photo.JpEg", "", "jpeg"},
      {"scan.TIF", "Refusing to open unsupported file type: .tif", ""},
      {"README", "Refusing to open unsupported file type: .", ""},
      {".bashrc", "Refusing to open unsupported file type: .", ""},
      {"notes.", "Refusing to open unsupported file type: .", ""},
      {"script.sh", "Refusing to open unsupported file type: .sh", ""},
  };
  for (const auto& c : cases) {
    // Reached through "..", so the opener must get the canonical path.
    const auto path = f.data() / "documents/../documents" / c.name;
    // The opener's list grows over the whole loop, so each case compares with the count just
    // before its own call.
    const auto before = f.opener->opened().size();
    Answer a = f.call("file_open_native", {{"path", path.string()}});
    if (c.refusal.empty()) {
      ASSERT_TRUE(a.ok) << c.name << ": " << a.value;
      EXPECT_TRUE(a.value.is_null());
      auto opened = f.opener->opened();
      ASSERT_EQ(opened.size(), before + 1) << c.name;
      EXPECT_EQ(opened.back().file, fs::canonical(f.data()) / "documents" / c.name);
      EXPECT_EQ(opened.back().extension, c.extension);
    } else {
      EXPECT_EQ(a.value, c.refusal) << c.name;
      EXPECT_EQ(f.opener->opened().size(), before) << c.name;
    }
  }
}

TEST(FileOpenNativeTest, TheLaunchersFailureAndTheGuardsRefusal) {
  FilesCore f;
  write_file_atomic(f.data() / "a.pdf", "x");
  f.opener->fail_with = "no application is registered for application/pdf";
  EXPECT_EQ(f.refusal("file_open_native", {{"path", (f.data() / "a.pdf").string()}}),
            "Failed to open file: no application is registered for application/pdf");
  // With the launcher working again, the next refusal can come only from the guard. The file
  // exists and has an allowed extension, so its place alone decides.
  f.opener->fail_with.clear();
  write_file_atomic(f.t.root->path() / "b.pdf", "x");
  EXPECT_EQ(f.refusal("file_open_native", {{"path", (f.t.root->path() / "b.pdf").string()}}),
            "Access denied: path outside app data directory");
  // The opener records a file before it throws, so the one entry is the failed a.pdf; b.pdf never
  // reached it.
  EXPECT_EQ(f.opener->opened().size(), 1u);
}

}  // namespace
}  // namespace zelt
