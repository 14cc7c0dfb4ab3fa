/*
 * Writes a zip bundle and reads it back with libzip, so that the result is judged by an
 * independent reader. The name of an entry decides whether it is stored or deflated, and its size
 * decides whether zip64 is needed; both rules are also tested on their own. A bundle is written
 * forward and closed with finish, and the calls for reading or removing files have no effect on
 * it.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>

#include "core/files.h"
#include "support/test_core.h"
#include "sync/tree/zip_target.h"

namespace zelt::sync {
namespace {

struct Entry {
  std::uint16_t method;
  std::string bytes;
};

// Reads the bundle back with another zip library.
std::map<std::string, Entry> read_bundle(const std::filesystem::path& path) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // A failed open is recorded but doesn't stop the function, as the fatal form can't be used where
  // a value is returned. The empty map then fails the caller's count.
  EXPECT_NE(z, nullptr) << error;
  std::map<std::string, Entry> out;
  if (!z) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    // The size is that of the unpacked content, so the buffer fits what zip_fread returns for
    // deflated entries too.
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    EXPECT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
    out[st.name] = Entry{st.comp_method, bytes};
  }
  zip_close(z);
  return out;
}

TEST(ZipTargetTest, MethodByExtension) {
  struct Case {
    std::string name;
    ZipMethod method;
  };
  // Case is ignored and just the last extension of the file name counts: x.tar.gz is stored
  // because of gz, archive.tar is deflated, and the dot in the folder name workspace.pdf means
  // nothing.
  const Case cases[] = {
      {"files/documents/Scan.PDF", ZipMethod::Stored},
      {"files/figures/f.png", ZipMethod::Stored},
      {"files/figures/f.JPEG", ZipMethod::Stored},
      {"workspace/deck.pptx", ZipMethod::Stored},
      {"workspace/x.tar.gz", ZipMethod::Stored},
      {"workspace/data.7z", ZipMethod::Stored},
      {"workspace/notes.md", ZipMethod::Deflated},
      {"workspace/archive.tar", ZipMethod::Deflated},
      {"workspace/README", ZipMethod::Deflated},
      {"workspace/.pdf", ZipMethod::Deflated},  // a hidden name, no extension
      {"workspace/pdf", ZipMethod::Deflated},
      {"workspace.pdf/notes", ZipMethod::Deflated},
      {"records/kb_nodes/n.json", ZipMethod::Deflated},
  };
  for (const auto& c : cases) EXPECT_EQ(zip_method_for(c.name), c.method) << c.name;
}

TEST(ZipTargetTest, Zip64FromJustBelowFourGiB) {
  EXPECT_FALSE(needs_zip64(0));
  // The limit is 4294901760, which is 2^32 less 65536, so zip64 starts 64 KiB before the 32-bit
  // size field would overflow.
  EXPECT_FALSE(needs_zip64(4'294'901'759));
  EXPECT_TRUE(needs_zip64(4'294'901'760));
  EXPECT_TRUE(needs_zip64(5'000'000'000));
}

TEST(ZipTargetTest, EntriesStoredOrDeflatedAndReadableElsewhere) {
  testing::TempDir dir;
  std::string text(5000, 'a');
  write_file_atomic(dir / "Scan.PDF", text);
  write_file_atomic(dir / "notes.md", text);
  write_file_atomic(dir / "empty.tar", "");
  auto bundle = dir / "bundle.zip";
  {
    // The inner block ends the target's life before the bundle is opened for reading.
    ZipTarget zip(bundle);
    zip.write_file("manifest.json", "{\n  \"format\": 1\n}");
    zip.write_file("records/kb_nodes/n-1.json", "{}");
    // The same 5000 letters go in under a PDF and a Markdown name, so a difference in method can
    // come only from the name. The returned number is the size of the source, not of the packed
    // data.
    EXPECT_EQ(zip.copy_file_in("files/documents/Scan.PDF", dir / "Scan.PDF"), 5000u);
    EXPECT_EQ(zip.copy_file_in("workspace/notes.md", dir / "notes.md"), 5000u);
    EXPECT_EQ(zip.copy_file_in("workspace/empty.tar", dir / "empty.tar"), 0u);
    EXPECT_EQ(zip.copy_file_in("workspace/\xc3\xa4.md", dir / "notes.md"), 5000u);
    // A source that can't be read throws, yet it must leave no entry behind and the bundle must
    // stay usable for the calls after it.
    EXPECT_THROW(zip.copy_file_in("workspace/absent.md", dir / "absent.md"), AppError);
    // A bundle reads nothing back and removes nothing.
    EXPECT_FALSE(zip.read_file("manifest.json"));
    // Must change nothing: the manifest is still expected below with its full text.
    zip.remove_file("manifest.json");
    zip.clear_leftover_parts("manifest.json", 2);
    zip.finish();
  }
  auto entries = read_bundle(bundle);
  // Two written and four copied files. This stops the test on a mismatch, since looking up a
  // missing name in the map would quietly add an empty entry.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries["manifest.json"].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries["manifest.json"].bytes, "{\n  \"format\": 1\n}");
  EXPECT_EQ(entries["records/kb_nodes/n-1.json"].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries["files/documents/Scan.PDF"].method, ZIP_CM_STORE);
  EXPECT_EQ(entries["files/documents/Scan.PDF"].bytes, text);
  EXPECT_EQ(entries["workspace/notes.md"].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries["workspace/notes.md"].bytes, text);
  EXPECT_EQ(entries["workspace/empty.tar"].bytes, "");
  EXPECT_EQ(entries["workspace/\xc3\xa4.md"].bytes, text);
}

TEST(ZipTargetTest, UnwritableBundleIsAnIoError) {
  testing::TempDir dir;
  try {
    // The parent folder doesn't exist and isn't created, so the constructor itself has to throw,
    // before any entry is written.
    ZipTarget zip(dir / "missing-folder" / "bundle.zip");
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Io);
  }
}

}  // namespace
}  // namespace zelt::sync
