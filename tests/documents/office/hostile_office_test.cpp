// Office files made to hurt the reader: archives that inflate past what any
// document needs, entity bombs, and relationships that point outside the
// document. Each ends with its error or result, and nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "documents/office/extract_pptx_text.h"
#include "documents/office/read_docx_units.h"
#include "documents/office/read_pptx_units.h"
#include "support/office_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

constexpr std::uint64_t kMiB = 1u << 20;

// Lists the folder and everything below it as sorted paths, because directory iteration has no
// fixed order. The tests take one listing after writing their fixtures and one after reading, and
// equal listings show that no file was added or removed there.
std::vector<std::string> folder_listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the reader and gives back the AppError it threw. If nothing is thrown the result says "no
// error", also with kind Other, so a test has to compare the message and not only the kind.
// Exceptions of other types pass through.
template <class F>
AppError failure_of(F&& read) {
  try {
    read();
  } catch (const AppError& e) {
    return e;
  }
  return AppError::other("no error");
}

TEST(HostileOfficeTest, ADocumentPartInflatingTo300MiBFailsAtTheCap) {
  testing::TempDir dir;
  const auto file = dir / "bomb.docx";
  testing::write_zeros_zip(file, "word/document.xml", 300 * kMiB);
  // Confirms that the fixture really is small on disk, under 2 MiB for 300 MiB of zeros, so the
  // file's own size gives no hint of what it inflates to.
  EXPECT_LT(std::filesystem::file_size(file), 2 * kMiB);
  const auto before = folder_listing(dir.path());
  const AppError e = failure_of([&] { documents::read_docx_units(file); });
  EXPECT_EQ(e.kind(), AppError::Kind::Other);
  EXPECT_EQ(e.message(), "Failed to read document.xml: entry word/document.xml holds more than 256 MiB");
  EXPECT_EQ(folder_listing(dir.path()), before);
}

TEST(HostileOfficeTest, ASlideWhoseHeaderUnderstatesItsSizeStopsInflating) {
  testing::TempDir dir;
  const auto file = dir / "bomb.pptx";
  // The last argument makes the header claim 1000 bytes for an entry of 300 MiB. A check of the
  // declared size would let it pass, so the bytes have to be counted while they inflate.
  testing::write_zeros_zip(file, "ppt/slides/slide1.xml", 300 * kMiB, 1000);
  const auto before = folder_listing(dir.path());
  const AppError e = failure_of([&] { documents::read_pptx_units(file); });
  EXPECT_EQ(e.kind(), AppError::Kind::Io) << e.what();
  // Whichever comes first: our counter, or libzip's own size and CRC checks.
  const std::vector<std::string> expected{"entry ppt/slides/slide1.xml holds more than 256 MiB", "CRC error",
                                          "Zip archive inconsistent"};
  EXPECT_NE(std::find(expected.begin(), expected.end(), e.message()), expected.end()) << e.message();
  EXPECT_EQ(folder_listing(dir.path()), before);
}

// However little a document inflates to, the text its reading keeps is
// capped: the first part that takes it past the cap fails with the reader's
// sentence, and a document under the cap reads as before.
TEST(HostileOfficeTest, TheTextOfADocumentIsCappedAtItsFirstPartPastTheCap) {
  testing::TempDir dir;
  // Builds a document with a single run of one repeated letter; only the length of its text
  // changes between the files.
  const auto word = [&](const char* name, std::uint64_t size) {
    testing::write_padded_zip(dir / name, {{"word/document.xml", "<w:document><w:body><w:p><w:r><w:t>", 'a', size,
                                            "</w:t></w:r></w:p></w:body></w:document>"}});
    return dir / name;
  };
  const auto large = word("large.docx", 10 * kMiB);
  // 65 MiB is just past the 64 MiB cap on text and far below the 256 MiB cap on an entry, so it is
  // the text cap that has to answer.
  const auto huge = word("huge.docx", 65 * kMiB);
  // Each slide alone stays under the cap with 33 MiB; together they hold 66 MiB. The count
  // therefore has to run on across slides, and the second slide is the one that fails.
  testing::write_one_run_deck(dir / "deck.pptx", 2, 33 * kMiB, 'a');
  const auto before = folder_listing(dir.path());

  const auto units = documents::read_docx_units(large);
  ASSERT_EQ(units.units.size(), 1u);
  EXPECT_EQ(units.units[0].text.size(), 10 * kMiB + 1);  // and its paragraph's line break

  struct Case {
    const char* story;
    std::function<void()> read;
    AppError::Kind kind;
    std::string message;
  };
  // The sentence about the cap is the same in each case, but the wrapping differs: the document
  // reader and the text extraction put the failing part before it and report Other, while the
  // slide units pass it on bare as Io.
  const Case cases[] = {
      {"a word-processing file of one run of 65 MiB", [&] { documents::read_docx_units(huge); }, AppError::Kind::Other,
       "Failed to read document.xml: the document holds more than 64 MiB of text"},
      {"two slides of 33 MiB each, read as units", [&] { documents::read_pptx_units(dir / "deck.pptx"); },
       AppError::Kind::Io, "the document holds more than 64 MiB of text"},
      {"the same slides extracted as text", [&] { documents::extract_pptx_text(dir / "deck.pptx"); },
       AppError::Kind::Other, "Failed to read ppt/slides/slide2.xml: the document holds more than 64 MiB of text"},
  };
  for (const auto& c : cases) {
    const AppError e = failure_of(c.read);
    EXPECT_EQ(e.kind(), c.kind) << c.story;
    EXPECT_EQ(e.message(), c.message) << c.story;
  }
  EXPECT_EQ(folder_listing(dir.path()), before);
}

TEST(HostileOfficeTest, AnEntityBombInTheDocumentKeepsTheTextBeforeIt) {
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  xml += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  // Each level repeats the one before ten times, so lol1 stands for 10 copies of "lol" and lol9
  // for 10^9, about 3 GB of text from a few hundred bytes.
  for (int i = 2; i <= 9; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&lol" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  xml += "]><w:document><w:body><w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r><w:r><w:t>the</w:t></w:r>"
         "<w:r><w:t>&lol9;</w:t></w:r><w:r><w:t>After</w:t></w:r></w:p></w:body></w:document>";
  testing::TempDir dir;
  testing::write_zip(dir / "lol.docx", {{"word/document.xml", xml}});
  const auto units = documents::read_docx_units(dir / "lol.docx");
  ASSERT_EQ(units.units.size(), 1u);
  // Reading ends at the reference to lol9: the runs before it are kept, "After" is not reached,
  // and there is no line break because the paragraph never came to its end.
  EXPECT_EQ(units.units[0].text, "Before the");
}

TEST(HostileOfficeTest, TargetsOutsideTheDocumentAreOnlyNames) {
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  // One target climbs out with "..", the other starts at the root, and both would name a real path
  // if they were ever opened as files.
  const std::vector<testing::Relationship> outside{{"rId1", "../../../etc/hostname"}, {"rId2", "/etc/hostname"}};
  testing::TempDir dir;
  testing::write_zip(dir / "letter.docx", {{"word/document.xml", testing::document_xml({"Hi"})},
                                           {"word/_rels/document.xml.rels", testing::relationships_xml(outside)}});
  testing::write_zip(dir / "deck.pptx",
                     {{"ppt/slides/slide1.xml", testing::slide_xml({"Hi"}, {"rId1", "rId2"})},
                      {"ppt/slides/_rels/slide1.xml.rels", testing::relationships_xml(outside)}});
  const auto before = folder_listing(dir.path());
  // Only the first ".." is resolved, against the folder of the part: it removes "word" here and
  // "slides" in the deck below, which leaves "ppt/../../etc/hostname" there. The leading slash of
  // the second target is dropped. The results serve as names within the archive.
  EXPECT_EQ(documents::read_docx_units(dir / "letter.docx").units[0].image_refs,
            (std::vector<std::string>{"../../etc/hostname", "etc/hostname"}));
  EXPECT_EQ(documents::read_pptx_units(dir / "deck.pptx").units[0].image_refs,
            (std::vector<std::string>{"ppt/../../etc/hostname", "etc/hostname"}));
  EXPECT_EQ(folder_listing(dir.path()), before);
}

}  // namespace
}  // namespace zelt
