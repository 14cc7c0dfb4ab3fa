/*
 * Unpacks zip bundles into temporary folders and checks both what lands on disk and how a bad
 * bundle is refused. Good bundles come from ZipTarget or the zip fixtures, while damaged or odd
 * ones are written entry by entry. The tests go through one helper that turns a refusal into its
 * text, so a case compares strings and an empty string means success. Name rules are also tested
 * directly, without an archive.
 */
#include "sync/tree/bundle_unpack.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/test_core.h"
#include "sync/tree/tree_readers.h"
#include "sync/zip_fixtures.h"
#include "sync/tree/zip_target.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;
using namespace testing_zip;

// Unpacks into a fresh folder; the refusal's text, or empty on success.
std::string unpack(const fs::path& bundle, const fs::path& dest, UnpackLimits limits = {}) {
  // The destination must exist before extraction; a folder that is already there is fine, as one
  // test unpacks twice into the same one.
  create_dirs(dest);
  try {
    // Opening is inside the try as well, because a file that is missing or no archive may already
    // fail here.
    BundleReader reader(bundle, limits);
    reader.extract_all(dest);
    return "";
  } catch (const AppError& e) {
    // A refusal of another kind fails the test even when its text matches.
    EXPECT_EQ(e.kind(), AppError::Kind::Io) << e.display();
    return e.display();
  }
}

TEST(BundleUnpackTest, UnpacksWhatTheBundleWriterWrites) {
  testing::TempDir dir;
  {
    ZipTarget zip(dir / "b.zip");
    zip.write_file("manifest.json", "{}");
    zip.write_file("records/kb_nodes/n-1.json", std::string(3000, 'x'));
    zip.write_file("workspace/Notizen über Pumpen.md", "ü");
    // The archive is finished, and the writer destroyed at the end of the block, before the file
    // is opened for reading.
    zip.finish();
  }
  EXPECT_EQ(unpack(dir / "b.zip", dir / "out"), "");
  EXPECT_EQ(list_files_recursive(dir / "out"), (std::vector<std::string>{"manifest.json", "records/kb_nodes/n-1.json",
                                                                         "workspace/Notizen über Pumpen.md"}));
  EXPECT_EQ(read_file_or_throw(dir / "out/records/kb_nodes/n-1.json"), std::string(3000, 'x'));
  EXPECT_EQ(read_file_or_throw(dir / "out/workspace/Notizen über Pumpen.md"), "ü");
}

TEST(BundleUnpackTest, ReadsEveryCompressionMethodPeersMayUse) {
  testing::TempDir dir;
  // Long enough to be compressed well, with a different ending, so output that stops early doesn't
  // compare equal.
  const std::string text = std::string(20000, 'a') + "the end";
  std::vector<RawEntry> entries = {
      {"stored.txt", text, kStored}, {"bzip2.txt", text, kBzip2}, {"lzma.txt", text, kLzma},
      {"xz.txt", text, kXz},         {"zstd.txt", text, kZstd},
  };
  // The raw writer sets the method per entry; deflate comes from the other writer, hence the
  // second archive.
  write_raw_zip(dir / "methods.zip", entries);
  write_zip(dir / "deflate.zip", {{"deflate.txt", text}});
  EXPECT_EQ(unpack(dir / "methods.zip", dir / "out"), "");
  EXPECT_EQ(unpack(dir / "deflate.zip", dir / "out"), "");
  for (const auto* name : {"stored.txt", "bzip2.txt", "lzma.txt", "xz.txt", "zstd.txt", "deflate.txt"})
    EXPECT_EQ(read_file(dir / "out" / name), text) << name;
}

// A case fills either raw or entries, and the loop picks the writer by whether raw is empty. Raw
// entries allow names and modes to be stored exactly as given. In the case that writes through a
// link, the link entry comes first, so the later "w/escaped" would follow it if the link had been
// created.
TEST(BundleUnpackTest, HostileEntriesAreRefusedAndNothingLandsOutside) {
  struct Case {
    const char* label;
    std::vector<RawEntry> raw;      // written byte by byte when not empty
    std::vector<ZipEntry> entries;  // else through libarchive's writer
    const char* refusal;
  };
  // The length is given because the name holds a NUL: 9 characters before it, the NUL, and 16
  // after it make 26. Without it the string would end at "records/a".
  const std::string nul_name("records/a\0../../../escaped", 26);
  const Case cases[] = {
      {"climbing",
       {},
       {{"manifest.json", "{}"}, {"../escaped", "x"}},
       "an entry name climbs out of the bundle (../escaped)"},
      {"climbing inside", {}, {{"records/../../escaped", "x"}}, "an entry name climbs out of the bundle"},
      {"absolute", {}, {{"/tmp/escaped", "x"}}, "an entry name is absolute (/tmp/escaped)"},
      {"backslash", {{"records\\..\\..\\escaped", "x"}}, {}, "an entry name holds a backslash"},
      {"drive", {{"C:/escaped", "x"}}, {}, "an entry name starts with a drive"},
      {"nul", {{nul_name, "x"}}, {}, "an entry name holds a NUL character"},
      {"symlink", {}, {{"workspace/link", "../../..", Kind::Symlink}}, "it holds a link (workspace/link)"},
      {"symlink then write through it", {}, {{"w", "/tmp", Kind::Symlink}, {"w/escaped", "x"}}, "it holds a link (w)"},
      {"raw symlink", {{"workspace/link", "/etc", kStored, 0120777}}, {}, "it holds a link"},
      {"twice", {}, {{"manifest.json", "{}"}, {"manifest.json", "{}"}}, "an entry is there twice (manifest.json)"},
      {"not UTF-8", {{"workspace/caf\xe9.md", "x"}}, {}, "an entry name is not UTF-8"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const auto bundle = dir / "hostile.zip";
    if (!c.raw.empty())
      write_raw_zip(bundle, c.raw);
    else
      write_zip(bundle, c.entries);
    // The target lies four folders deep, so a name that climbs up to four levels still ends inside
    // the temporary folder.
    const auto text = unpack(bundle, dir / "a/b/c/out");
    EXPECT_NE(text.find("IO error: The bundle was not imported: "), std::string::npos) << c.label << ": " << text;
    // The refusal in a case is a fragment, as some cases leave out the name that the message adds
    // in brackets.
    EXPECT_NE(text.find(c.refusal), std::string::npos) << c.label << ": " << text;
    // symlink_status looks at the path itself, so a link counts as present even when its target
    // doesn't exist.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a/b/escaped"))) << c.label;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a/escaped"))) << c.label;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "escaped"))) << c.label;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a/b/c/out/workspace/link"))) << c.label;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "a/b/c/out/w"))) << c.label;
  }
}

TEST(BundleUnpackTest, NamesAreJudgedAsTheyAreStored) {
  struct Case {
    std::string name;
    bool safe;
  };
  // Just a whole ".." component climbs, so "a..b.md" is fine. A leading "./" and a trailing slash
  // are allowed, but a name with nothing else left, such as "./" or "/", is not.
  const Case cases[] = {
      {"records/kb_nodes/n.json", true},
      {"./manifest.json", true},
      {"files/", true},
      {"workspace/a..b.md", true},
      {"..", false},
      {"a/..", false},
      {"", false},
      {"/", false},
      {"./", false},
      {"a\\b", false},
      {"z:x", false},
      {std::string("a\0b", 3), false},
  };
  // unsafe_entry_name gives a value for a name it refuses, so no value means the name is accepted.
  for (const auto& c : cases) EXPECT_EQ(!unsafe_entry_name(c.name).has_value(), c.safe) << c.name;
}

TEST(BundleUnpackTest, EntryCountAndUnpackedSizeAreCapped) {
  testing::TempDir dir;
  std::vector<ZipEntry> many;
  // Eleven entries are one too many for the limit of 10 and exactly fit the limit of 11, which
  // shows that the limit itself is still allowed.
  for (int i = 0; i < 11; ++i) many.push_back({"records/n-" + std::to_string(i) + ".json", "{}"});
  write_zip(dir / "many.zip", many);
  EXPECT_EQ(unpack(dir / "many.zip", dir / "ten", {10, 1 << 20}),
            "IO error: The bundle was not imported: it holds more than 10 entries.");
  // The refusal for too many entries leaves no files behind, unlike the one for size below.
  EXPECT_TRUE(list_files_recursive(dir / "ten").empty());
  EXPECT_EQ(unpack(dir / "many.zip", dir / "eleven", {11, 1 << 20}), "");

  // Ten megabytes of zeros deflate to a few kilobytes.
  write_zip(dir / "bomb.zip", {{"workspace/zeros.bin", std::string(10 << 20, '\0')}});
  // Confirms that the archive is small, so the refusal must come from the unpacked size and not
  // from the size of the file.
  EXPECT_LT(fs::file_size(dir / "bomb.zip"), 100'000u);
  EXPECT_EQ(unpack(dir / "bomb.zip", dir / "bomb", {100, 1 << 20}),
            "IO error: The bundle was not imported: it unpacks to more than 1048576 bytes.");
  // The bytes are counted while they are written, so a partial file remains. It may pass the limit
  // by at most 65536 bytes: 1114112 in place of the full 10485760.
  EXPECT_LE(fs::file_size(dir / "bomb/workspace/zeros.bin"), (1u << 20) + 64 * 1024);
}

TEST(BundleUnpackTest, WhatIsNotAZipArchiveIsAnIoError) {
  testing::TempDir dir;
  write_file_atomic(dir / "notes.txt", "plain text, no archive");
  write_file_atomic(dir / "empty.zip", "");
  EXPECT_EQ(unpack(dir / "notes.txt", dir / "out"), "IO error: The bundle is not a readable zip archive.");
  EXPECT_EQ(unpack(dir / "empty.zip", dir / "out"), "IO error: The bundle is not a readable zip archive.");
  // A file that can't be opened keeps the system's own error and isn't reported as a bad archive.
  EXPECT_EQ(unpack(dir / "missing.zip", dir / "out"), "IO error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace zelt::sync
