#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "core/files.h"
#include "documents/xml/xml_events.h"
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

// Keeps the text of every run, as the readers of slides and documents do.
class TextKeeper : public documents::XmlHandler {
 public:
  void on_text(std::string_view piece) override { text += piece; }
  std::uint64_t kept_bytes() const override { return text.size(); }
  std::string text;
};

struct XmlRead {
  ZipEntryRead read;
  std::string text;
  std::string xml_error;
};

XmlRead read_xml_entry(DocumentZip& zip, const std::string& name, bool as_text = true) {
  TextKeeper keeper;
  documents::XmlEventReader reader(keeper);
  ZipEntryRead read = as_text ? zip.read_xml_text(name, reader) : zip.read_xml(name, reader);
  return {std::move(read), std::move(keeper.text), reader.error()};
}

// XML parts are parsed as they inflate; what their readings keep of the
// document's text is counted over all its parts, and the first part that
// takes it past the cap fails, however little it inflates to.
TEST(DocumentZipTest, TheTextTheXmlPartsKeepIsCappedOverTheWholeDocument) {
  constexpr std::uint64_t kMiB = 1u << 20;
  testing::TempDir dir;
  const std::string run(600 * 1024, 'a');
  testing::write_zip(dir / "doc.zip", {{"one.xml", "<r><t>" + run + "</t></r>"},
                                       {"two.xml", "<r><t>" + run + "</t></r>"},
                                       {"small.xml", "<r><t>small</t></r>"}});
  testing::write_padded_zip(dir / "blanks.zip", {{"blanks.xml", "<r><t>", ' ', 64 * kMiB, "</t></r>"},
                                                 {"name.xml", "<r><t name=\"", 'n', 64 * kMiB, "\"/></r>"}});
  const documents::ZipReadCaps caps{256 * kMiB, 1024 * kMiB, kMiB, kMiB};
  const std::string over = "the document holds more than 1 MiB of text";
  {
    DocumentZip zip(dir / "doc.zip", caps);
    EXPECT_EQ(read_xml_entry(zip, "one.xml").text, run);
    const XmlRead second = read_xml_entry(zip, "two.xml");
    EXPECT_EQ(second.read.status, ZipEntryRead::Status::Failed);
    EXPECT_EQ(second.read.error, over);
    EXPECT_EQ(second.text, "");
    // A part that keeps little still fits in what is left.
    EXPECT_EQ(read_xml_entry(zip, "small.xml").text, "small");
  }
  {
    // Blanks are not text a reader passes on, but it holds them until the
    // run ends; the parser holds a value it has not finished, which one
    // piece of markup's own cap stops.
    DocumentZip zip(dir / "blanks.zip", caps);
    const XmlRead blanks = read_xml_entry(zip, "blanks.xml");
    EXPECT_EQ(blanks.read.status, ZipEntryRead::Status::Failed);
    EXPECT_EQ(blanks.read.error, over);
    const XmlRead name = read_xml_entry(zip, "name.xml");
    EXPECT_EQ(name.read.status, ZipEntryRead::Status::Failed);
    EXPECT_EQ(name.read.error, "entry name.xml holds more than 1 MiB of markup in one piece");
  }
}

TEST(DocumentZipTest, AnXmlPartIsReadToItsEndAsWhenItWasReadWhole) {
  constexpr std::uint64_t kMiB = 1u << 20;
  testing::TempDir dir;
  // "é" spans the first two pieces libzip inflates.
  const std::string split = "<r><t>" + std::string(64 * 1024 - 7, 'a') + "\xc3\xa9</t></r>";
  testing::write_zip(dir / "doc.zip", {{"split.xml", split},
                                       {"latin1.xml", "<r><t>caf\xe9</t></r>"},
                                       {"broken.xml", "<r><t>x</b></r>"}});
  testing::write_zeros_zip(dir / "zeros.zip", "zeros.xml", 3 * kMiB, 100);
  const documents::ZipReadCaps caps{2 * kMiB, 8 * kMiB, kMiB};
  DocumentZip zip(dir / "doc.zip", caps);
  EXPECT_EQ(read_xml_entry(zip, "split.xml").text, std::string(64 * 1024 - 7, 'a') + "\xc3\xa9");
  const XmlRead latin1 = read_xml_entry(zip, "latin1.xml");
  EXPECT_EQ(latin1.read.status, ZipEntryRead::Status::NotUtf8);
  EXPECT_EQ(latin1.read.error, "stream did not contain valid UTF-8");
  // Not asked to be text: the parser's own error.
  const XmlRead parsed = read_xml_entry(zip, "latin1.xml", false);
  EXPECT_TRUE(parsed.read.ok());
  EXPECT_NE(parsed.xml_error, "");
  const XmlRead broken = read_xml_entry(zip, "broken.xml");
  EXPECT_TRUE(broken.read.ok());
  EXPECT_NE(broken.xml_error.find("mismatched tag"), std::string::npos) << broken.xml_error;
  EXPECT_EQ(broken.text, "x");
  // No XML from the first byte on, and more than its header says: the read
  // fails as reading it whole does (our counter or libzip's own checks), not
  // with the parser's error.
  DocumentZip zeros(dir / "zeros.zip", caps);
  const XmlRead past = read_xml_entry(zeros, "zeros.xml");
  EXPECT_EQ(past.read.status, ZipEntryRead::Status::Failed);
  EXPECT_FALSE(past.read.error.empty());
  EXPECT_NE(past.xml_error, "");
}

}  // namespace
}  // namespace zelt
