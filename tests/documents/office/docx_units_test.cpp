#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "documents/office/read_docx_units.h"
#include "documents/office/text_runs.h"
#include "support/office_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::document_xml;
using testing::Relationship;
using testing::relationships_xml;

TEST(DocxUnitsTest, TextRunsJoinOnOneLineWithSingleBlanks) {
  struct Case {
    const char* story;
    std::vector<std::string> runs;
    const char* text;
  };
  const Case cases[] = {
      {"a word split over two runs", {"Hel", "lo"}, "Hel lo"},
      {"an entity in a run", {"A &amp; B"}, "A & B"},
      {"CDATA and whitespace-only runs are left out", {"a", "  ", "<![CDATA[hidden]]>", "b"}, "a b"},
      {"blanks inside a run stay", {" padded  run "}, " padded  run "},
      {"an empty document", {}, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::write_zip(dir / "letter.docx", {{"word/document.xml", document_xml(c.runs)}});
    const auto units = documents::read_docx_units(dir / "letter.docx");
    EXPECT_EQ(documents::to_json(units).dump(),
              Json({{"doc_format", "docx"},
                    {"unit_kind", "document"},
                    {"total_units", 1},
                    {"units", Json::array({{{"n", 1}, {"label", "Document"}, {"text", c.text}, {"low_text", false}}})}})
                  .dump())
        << c.story;
  }
}

TEST(DocxUnitsTest, OnlyElementsOfTheAskedLocalNameAreRuns) {
  const std::string xml =
      "<w:document><w:p><w:r><w:t>one</w:t><w:instrText>PAGE</w:instrText></w:r>"
      "<w:r><w:t></w:t><t>two</t><a:t>three</a:t></w:r></w:p></w:document>";
  EXPECT_EQ(documents::collect_text_runs(xml, "w:t"), "one two three");
  EXPECT_EQ(documents::collect_text_runs(xml, "w:instrText"), "PAGE");
  EXPECT_EQ(documents::collect_text_runs(xml, "t"), "one two three");
  EXPECT_EQ(documents::collect_text_runs("<w:t>kept</w:t><w:t>lost</w:x>", "w:t"), "kept");
  EXPECT_EQ(documents::collect_text_runs("not xml at all", "w:t"), "");
}

TEST(DocxUnitsTest, TheDocumentsPicturesComeFromItsRelationships) {
  const std::string link = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  testing::TempDir dir;
  testing::write_zip(dir / "letter.docx",
                     {{"word/document.xml", document_xml({"With pictures"})},
                      {"word/_rels/document.xml.rels",
                       relationships_xml({{"rId1", "media/image1.png"},
                                          {"rId2", "https://example.invalid/", link},
                                          {"rId3", "https://example.invalid/x.png", image, "External"},
                                          {"rId4", "media/image1.png"},
                                          {"rId5", "/word/media/image2.jpeg"}})}});
  const auto units = documents::read_docx_units(dir / "letter.docx");
  ASSERT_EQ(units.units.size(), 1u);
  EXPECT_EQ(units.units[0].text, "With pictures");
  EXPECT_EQ(units.units[0].image_refs, (std::vector<std::string>{"word/media/image1.png", "word/media/image2.jpeg"}));
  EXPECT_EQ(documents::list_docx_media(dir / "letter.docx"), units.units[0].image_refs);
}

TEST(DocxUnitsTest, BrokenRelationshipsOnlyLeaveThePicturesOut) {
  testing::TempDir dir;
  testing::write_zip(dir / "letter.docx", {{"word/document.xml", document_xml({"Text"})},
                                           {"word/_rels/document.xml.rels", "\xff\xfe"}});
  const auto units = documents::read_docx_units(dir / "letter.docx");
  EXPECT_EQ(units.units[0].text, "Text");
  EXPECT_TRUE(units.units[0].image_refs.empty());
}

TEST(DocxUnitsTest, TheExtractedTextIsTheDocumentsRuns) {
  testing::TempDir dir;
  testing::write_zip(dir / "letter.docx", {{"word/document.xml", document_xml({"Dear", "reader"})}});
  EXPECT_EQ(documents::to_json(documents::extract_docx_text(dir / "letter.docx")).dump(),
            R"({"text":"Dear reader","pages":1,"format":"docx","images":[]})");
}

TEST(DocxUnitsTest, FailuresNameWhatWasWrong) {
  testing::TempDir dir;
  testing::write_zip(dir / "no-document.docx", {{"word/Document.xml", document_xml({"wrong case"})}});
  testing::write_zip(dir / "not-text.docx", {{"word/document.xml", "<w:t>\xc3</w:t>"}});
  write_file_atomic(dir / "plain.docx", "not a zip");
  struct Case {
    const char* file;
    AppError::Kind kind;
    const char* message;
  };
  const Case cases[] = {
      {"no-document.docx", AppError::Kind::Other, "Failed to find word/document.xml in DOCX: No such file"},
      {"not-text.docx", AppError::Kind::Other, "Failed to read document.xml: stream did not contain valid UTF-8"},
      {"plain.docx", AppError::Kind::Other, "Failed to open DOCX as zip: Not a zip archive"},
      {"missing.docx", AppError::Kind::Io, "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    try {
      documents::read_docx_units(dir / c.file);
      ADD_FAILURE() << c.file << ": no error";
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.file;
      EXPECT_EQ(e.message(), c.message) << c.file;
    }
  }
}

}  // namespace
}  // namespace zelt
