#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "core/files.h"
#include "documents/zip/document_zip.h"
#include "support/office_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using documents::DocumentZip;
using documents::ZipEntryRead;

std::vector<std::string> folder_listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DocumentZipTest, EntriesAreFoundByTheirExactNameInsideTheArchiveOnly) {
  testing::TempDir dir;
  testing::write_zip(dir / "doc.zip", {{"word/document.xml", "lower"},
                                       {"Word/Document.xml", "upper"},
                                       {"../../outside.txt", "dots"},
                                       {"/abs.txt", "absolute"},
                                       {"a\\b.txt", "backslash"}});
  const auto before = folder_listing(dir.path());
  DocumentZip zip(dir / "doc.zip");
  struct Case {
    const char* name;
    ZipEntryRead::Status status;
    const char* bytes;
  };
  const Case cases[] = {
      {"word/document.xml", ZipEntryRead::Status::Read, "lower"},
      {"Word/Document.xml", ZipEntryRead::Status::Read, "upper"},
      {"WORD/document.xml", ZipEntryRead::Status::Missing, ""},
      {"document.xml", ZipEntryRead::Status::Missing, ""},
      {"../../outside.txt", ZipEntryRead::Status::Read, "dots"},
      {"/abs.txt", ZipEntryRead::Status::Read, "absolute"},
      {"a\\b.txt", ZipEntryRead::Status::Read, "backslash"},
      {"a/b.txt", ZipEntryRead::Status::Missing, ""},
      {"/etc/hostname", ZipEntryRead::Status::Missing, ""},
  };
  for (const auto& c : cases) {
    const auto read = zip.read(c.name);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.bytes, c.bytes) << c.name;
    if (c.status == ZipEntryRead::Status::Missing) {
      EXPECT_EQ(read.error, "No such file") << c.name;
    }
  }
  EXPECT_EQ(folder_listing(dir.path()), before);
}

TEST(DocumentZipTest, AnEntryAndADocumentYieldNoMoreThanTheirCaps) {
  constexpr std::uint64_t kMiB = 1u << 20;
  testing::TempDir dir;
  testing::write_zip(dir / "doc.zip", {{"small.bin", std::string(kMiB + kMiB / 2, 'a')},
                                       {"again.bin", std::string(kMiB + kMiB / 2, 'b')},
                                       {"third.bin", std::string(kMiB + kMiB / 2, 'c')},
                                       {"exact.bin", std::string(2 * kMiB, 'd')},
                                       {"big.bin", std::string(2 * kMiB + 1, 'e')}});
  testing::write_zeros_zip(dir / "understated.zip", "liar.bin", 3 * kMiB, 100);
  const documents::ZipReadCaps caps{2 * kMiB, 4 * kMiB};
  {
    DocumentZip zip(dir / "doc.zip", caps);
    EXPECT_EQ(zip.read("big.bin").error, "entry big.bin holds more than 2 MiB");
    EXPECT_EQ(zip.read("exact.bin").bytes.size(), 2 * kMiB);
  }
  {
    DocumentZip zip(dir / "doc.zip", caps);
    EXPECT_TRUE(zip.read("small.bin").ok());
    EXPECT_TRUE(zip.read("again.bin").ok());
    EXPECT_EQ(zip.read("third.bin").error, "the document's entries hold more than 4 MiB");
  }
  {
    // The header says 100 bytes: the counter stops the inflation, or libzip's
    // own checks of the size do first.
    DocumentZip zip(dir / "understated.zip", caps);
    const auto read = zip.read("liar.bin");
    EXPECT_EQ(read.status, ZipEntryRead::Status::Failed);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_FALSE(read.error.empty());
    std::cout << "understated entry: " << read.error << "\n";
  }
}

TEST(DocumentZipTest, TextEntriesMustBeUtf8) {
  testing::TempDir dir;
  testing::write_zip(dir / "doc.zip", {{"ok.xml", "caf\xc3\xa9"}, {"bad.xml", "caf\xe9"}});
  DocumentZip zip(dir / "doc.zip");
  EXPECT_EQ(zip.read_text("ok.xml").bytes, "caf\xc3\xa9");
  EXPECT_EQ(zip.read_text("bad.xml").error, "stream did not contain valid UTF-8");
  EXPECT_EQ(zip.read("bad.xml").bytes, "caf\xe9");
}

}  // namespace
}  // namespace zelt
