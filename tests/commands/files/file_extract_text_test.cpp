/*
 * Checks file_extract_text with and without the substitute MinerU tool. Each test installs the
 * tool, or its absence, into the fixture's core before the first call, then writes its documents
 * into the data directory. Without the tool, or after a failed run, the basic readers answer by
 * extension; with it, its Markdown is the answer. The tool's recorded arguments and temporary
 * folders show whether it ran and what it left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/files/files_fixture.h"
#include "support/office_fixtures.h"
#include "support/pdf_builder.h"
#include "support/substitute_mineru.h"
#include "support/written_documents.h"

namespace zelt {
namespace {

using testing::PdfPage;
using testing::ZipPart;
using testing_files::FilesCore;

struct ExtractCase {
  const char* story;
  std::string name;
  // The answer as compact JSON, or the refusal's text.
  std::string answer;
  // Table rows that expect an answer leave this out; a refusal must say false, which also makes
  // check compare the bare text.
  bool ok = true;
};

struct FileExtractTextTest : ::testing::Test {
  FilesCore f;
  testing::SubstituteMineru tool;

  // FilesCore creates only the data directory itself, so the subfolder is made here before a test
  // writes into it.
  FileExtractTextTest() { create_dirs(f.data() / "documents"); }
  std::string document(const std::string& name) const { return (f.data() / "documents" / name).string(); }
  void check(const ExtractCase& c) {
    SCOPED_TRACE(c.story);
    const Answer a = f.call("file_extract_text", {{"path", document(c.name)}});
    EXPECT_EQ(a.ok, c.ok);
    // A refusal is compared without JSON quotes. If an answer comes where a refusal was expected,
    // it is dumped as JSON, so the mismatch shows what was read.
    EXPECT_EQ(a.value.is_string() && !c.ok ? a.value.get<std::string>() : dump_compact(a.value), c.answer);
  }
};

// The expected text of the twelve-slide deck, already escaped for a JSON string: each "\\n" is a
// backslash and an n, because check compares with dumped JSON.
std::string slide_deck_text() {
  std::string out;
  // Names sort as bytes, and "." comes before the digits: slide1.xml, slide10.xml, slide11.xml,
  // slide12.xml, slide2.xml. The heading counts positions, so "--- Slide 2 ---" stands above the
  // text "Slide 10".
  const int order[] = {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 12; ++i) {
    if (!out.empty()) out += "\\n";
    out += "--- Slide " + std::to_string(i + 1) + " ---\\nSlide " + std::to_string(order[i]) + "\\n";
  }
  return out;
}

TEST_F(FileExtractTextTest, WithoutTheToolTheBasicReadersAnswer) {
  tool.install(*f.t.core, false);
  // The empty second page gets no heading but still counts: Gamma stays under "Page 3" and the
  // answer says 3 pages.
  testing::write_pdf(document("three.pdf"), {PdfPage{"Alpha"}, PdfPage{""}, PdfPage{"Gamma"}});
  testing::write_pdf(document("scan.pdf"), {PdfPage{""}, PdfPage{""}, PdfPage{""}});
  // The .rels part also lies below ppt/slides but is no slide; the expected count stays 12.
  std::vector<ZipPart> slides = {{"ppt/presentation.xml", "<p/>"}, {"ppt/slides/_rels/slide1.xml.rels", "<r/>"}};
  for (int n = 1; n <= 12; ++n)
    slides.push_back({"ppt/slides/slide" + std::to_string(n) + ".xml", testing::slide_xml({"Slide " + std::to_string(n)})});
  testing::write_zip(document("deck.pptx"), slides);
  testing::write_zip(document("empty.pptx"), {{"ppt/presentation.xml", "<p/>"}});
  testing::write_zip(document("blank.docx"), {{"word/document.xml", testing::document_xml({})}});
  // The byte 0xff cannot occur in UTF-8, so reading the workbook as text must fail.
  write_file_atomic(document("book.xlsx"), std::string("PK\x03\x04\xff\xfe workbook", 15));
  write_file_atomic(document("table.csv"), "a,b\n1,2\n");
  write_file_atomic(document("bad.txt"), "bad \xff byte");
  write_file_atomic(document("photo.webp"), "not even a picture");
  write_file_atomic(document("README"), "no extension");

  // The rows with a notice in parentheses use the json delimiter, since the notice's closing
  // parenthesis and the quote after it would end a plain raw string early.
  const ExtractCase cases[] = {
      {"a PDF's later pages with text come under headings", "three.pdf",
       R"({"text":"Alpha\n\n--- Page 3 ---\n\nGamma","pages":3,"format":"pdf","images":[]})"},
      {"a PDF without text gives the notice and its page count", "scan.pdf",
       R"json({"text":"(No extractable text found in PDF — may be image-based)","pages":3,"format":"pdf","images":[]})json"},
      {"slides come in the byte order of their names", "deck.pptx",
       R"({"text":")" + slide_deck_text() + R"(","pages":12,"format":"pptx","images":[]})"},
      {"a deck without slides gives its notice", "empty.pptx",
       R"json({"text":"(No extractable text found in PPTX)","pages":0,"format":"pptx","images":[]})json"},
      {"a word-processing file without runs is empty text", "blank.docx",
       R"({"text":"","pages":1,"format":"docx","images":[]})"},
      {"a spreadsheet falls back to being read as text", "book.xlsx",
       "Failed to read file as UTF-8: stream did not contain valid UTF-8", false},
      {"a csv file is its own text", "table.csv", R"({"text":"a,b\n1,2\n","pages":1,"format":"csv","images":[]})"},
      {"a text file that is not UTF-8 is refused", "bad.txt",
       "Failed to read file as UTF-8: stream did not contain valid UTF-8", false},
      {"a picture gets the notice, whatever it holds", "photo.webp",
       R"({"text":"OCR not yet available for Phase 1","pages":0,"format":"image","images":[]})"},
      {"a file without extension is not supported", "README", "Unsupported file format: .", false},
  };
  for (const auto& c : cases) check(c);
  // No case in the table started the tool, not even the PDFs.
  EXPECT_FALSE(tool.last_arguments());
}

TEST_F(FileExtractTextTest, WithoutTheToolRealDocumentsKeepTheirWordsWhole) {
  tool.install(*f.t.core, false);
  testing::copy_written_document("pump-service.docx", f.data() / "documents");
  // Table cells are parted by tabs and rows by line ends. Raised and lowered characters join their
  // word without a space, as in "cm3/min" and "N2".
  const ExtractCase cases[] = {
      {"pandoc's word file, superscripts and a bold part of a word kept in their words", "pump-service.docx",
       R"({"text":"Pump service\nLeak rate below 1×10-9 mbar·l/s; flow 200 cm3/min of N2 into the turbomolecular )"
       R"(pump.\nStep\tTorque\nM6\t10 Nm\nM8\t25 Nm\nVent slowly.\nWait for 30 s.\n","pages":1,"format":"docx","images":[]})"},
  };
  for (const auto& c : cases) check(c);
}

TEST_F(FileExtractTextTest, WithTheToolItsMarkdownIsTheAnswerAndItsFolderStays) {
  tool.install(*f.t.core);
  // The content is no readable PDF, so the text can come only from the tool. The upper-case
  // extension must be recognised as well.
  write_file_atomic(document("X.PDF"), "%PDF-1.4 not read by the substitute");
  const Answer a = f.call("file_extract_text", {{"path", document("X.PDF")}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["format"], "mineru-pdf");
  EXPECT_EQ(a.value["pages"], 5);
  EXPECT_EQ(a.value["text"], "# X\n\n![first](images/p1.jpg)\n\ntext ![second](images/p2.png)\n");
  ASSERT_EQ(a.value["images"].size(), 2u);
  // The answer refers to images by path, so the tool's output folder has to outlive the call; that
  // is the one temporary entry counted below.
  EXPECT_TRUE(std::filesystem::exists(a.value["images"][0]["path"].get<std::string>()));
  EXPECT_EQ(tool.temporary_entries().size(), 1u);
}

TEST_F(FileExtractTextTest, AFailedToolRunFallsBackWithAWarning) {
  tool.install(*f.t.core);
  // This one is a real PDF, because the basic reader has to read it after the tool has failed.
  testing::write_pdf(document("fail.pdf"), {PdfPage{"Only page"}});
  const Answer a = f.call("file_extract_text", {{"path", document("fail.pdf")}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["format"], "pdf");
  bool warned = false;
  // Only the two ends of the message are fixed; the tool's own error stands between them.
  for (const auto& line : f.t.log->lines())
    warned |= line.level == LogLevel::Warn && line.target == "zelt_desktop_lib::commands::files" &&
              line.message.starts_with("MinerU extraction failed (MinerU failed: ") &&
              line.message.ends_with("), falling back to basic extraction");
  EXPECT_TRUE(warned);
  // The fallback's answer points to nothing in the tool's folder, so a failed run leaves none.
  EXPECT_TRUE(tool.temporary_entries().empty());
}

TEST_F(FileExtractTextTest, APathOutsideTheDataDirectoryIsRefusedBeforeTheToolStarts) {
  tool.install(*f.t.core);
  testing::TempDir outside;
  write_file_atomic(outside / "secret.pdf", "%PDF");
  EXPECT_EQ(f.refusal("file_extract_text", {{"path", (outside / "secret.pdf").string()}}),
            "Access denied: path outside app data directory");
  // The tool is installed here, so missing arguments mean that the path was refused before any
  // run.
  EXPECT_FALSE(tool.last_arguments());
}

}  // namespace
}  // namespace zelt
