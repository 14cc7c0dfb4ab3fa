/*
 * Checks how the text and picture names of a Word document are read. Nearly every test writes a
 * small zip with hand-made XML parts into a temporary folder, reads it with read_docx_units and
 * compares the text of the single unit that comes back. Together the cases fix the layout of that
 * text: paragraphs as lines, table rows as tabbed lines, then notes, headers and footers under
 * their marks. They also separate faults that end the reading with an error from those that only
 * leave something out.
 */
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

// Styling splits a word into runs ("m" and a superscript "2"), so the runs
// of a paragraph join as written, and the paragraph ends its line.
TEST(DocxUnitsTest, TheRunsOfAParagraphJoinAsWrittenOnOneLine) {
  struct Case {
    const char* story;
    std::vector<std::string> runs;
    const char* text;
  };
  // Each entry of runs becomes the content of one run. Blanks are kept exactly, "a", two blanks
  // and "b" giving "a  b", and a document without runs gives empty text but still one unit.
  const Case cases[] = {
      {"a word split over two runs", {"Hel", "lo"}, "Hello\n"},
      {"an entity in a run", {"A &amp; B"}, "A & B\n"},
      {"a run of blanks is text, CDATA is not", {"a", "  ", "<![CDATA[hidden]]>", "b"}, "a  b\n"},
      {"blanks inside a run stay", {" padded  run "}, " padded  run \n"},
      {"an empty document", {}, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::write_zip(dir / "letter.docx", {{"word/document.xml", document_xml(c.runs)}});
    const auto units = documents::read_docx_units(dir / "letter.docx");
    // Compared as dumped text, so the names, order and types of the fields are fixed along with
    // their values.
    EXPECT_EQ(documents::to_json(units).dump(),
              Json({{"doc_format", "docx"},
                    {"unit_kind", "document"},
                    {"total_units", 1},
                    {"units", Json::array({{{"n", 1}, {"label", "Document"}, {"text", c.text}, {"low_text", false}}})}})
                  .dump())
        << c.story;
  }
}

TEST(DocxUnitsTest, ParagraphsAreLinesAndTableRowsAreLinesOfTabbedCells) {
  // These small builders nest like the markup itself: text in a run, runs in a paragraph,
  // paragraphs in a cell, cells in a row, rows in a table. The prefix is bound to the made-up
  // namespace "w", so the reader cannot depend on the official address for these elements.
  const auto body = [](const std::string& inside) {
    return "<w:document xmlns:w=\"w\"><w:body>" + inside + "</w:body></w:document>";
  };
  const auto p = [](const std::string& runs) { return "<w:p>" + runs + "</w:p>"; };
  const auto r = [](const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; };
  // The empty tcPr here and the tblGrid in the table builder stand where real documents keep
  // properties; they must add neither text nor separators.
  const auto cell = [](const std::string& paragraphs) { return "<w:tc><w:tcPr/>" + paragraphs + "</w:tc>"; };
  const auto row = [](const std::string& cells) { return "<w:tr>" + cells + "</w:tr>"; };
  const auto table = [](const std::string& rows) { return "<w:tbl><w:tblGrid/>" + rows + "</w:tbl>"; };
  struct Case {
    const char* story;
    std::string xml;
    const char* text;
  };
  // The same element can mean different things by its place. A w:tab in a run is a tab character,
  // in a paragraph's properties it is a tab stop and no text, and inside a cell it becomes a
  // blank, because there a tab would look like a cell border. Likewise a paragraph ends a line in
  // the body but only parts words in a cell: "2 years", an empty paragraph and "or 20,000 hours"
  // join with one blank, not two.
  const Case cases[] = {
      {"each paragraph ends its line, an empty one too", body(p(r("One")) + p("") + p(r("Two"))), "One\n\nTwo\n"},
      {"a tab and a line break inside a run are kept",
       body(p("<w:r><w:t>Torque</w:t><w:tab/><w:t>12 Nm</w:t><w:br/><w:t>next</w:t><w:cr/></w:r>")),
       "Torque\t12 Nm\nnext\n\n"},
      {"a paragraph's tab stops are no text",
       body("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>" + r("Indented") + "</w:p>"),
       "Indented\n"},
      {"a non-breaking hyphen is a hyphen", body(p(r("O") + "<w:r><w:noBreakHyphen/></w:r>" + r("ring"))), "O-ring\n"},
      {"rows are lines, cells are parted by tabs, empty cells stay",
       body(p(r("Before")) + table(row(cell(p(r("Part"))) + cell(p(r("Interval")))) +
                                    row(cell(p("")) + cell(p(r("6 months"))))) +
            p(r("After"))),
       "Before\nPart\tInterval\n\t6 months\nAfter\n"},
      {"inside a cell, paragraphs, breaks and tabs are one blank",
       body(table(row(cell(p(r("2 years")) + p("") + p(r("or 20,000 hours"))) +
                      cell(p("<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t></w:r>"))))),
       "2 years or 20,000 hours\ta b c\n"},
      {"a table inside a cell stays in its cell",
       body(table(row(cell(p(r("outer")) + table(row(cell(p(r("in 1"))) + cell(p(r("in 2")))) +
                                                  row(cell(p(r("in 3")))))) +
                      cell(p(r("next")))))),
       "outer in 1 in 2 in 3\tnext\n"},
      {"deleted text and field codes are no text",
       body(p(r("kept") + "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"
                          "<w:r><w:instrText>PAGE</w:instrText></w:r>")),
       "kept\n"},
      {"an XML error keeps what came before", body(p(r("kept"))) + "<w:p><w:r><w:t>cut", "kept\n"},
      {"a document of empty paragraphs and cells has no text", body(p("") + table(row(cell(p(""))))), ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::write_zip(dir / "letter.docx", {{"word/document.xml", c.xml}});
    // In the XML error case the extra paragraph follows the closed root and is itself left open.
    // "kept" and its line break were complete before that point and survive; "cut" does not. The
    // last case gives empty text and not a row of line breaks, although an empty paragraph counts
    // as a line once the document has text.
    EXPECT_EQ(documents::read_docx_units(dir / "letter.docx").units[0].text, c.text) << c.story;
  }
}

// What the page shows is read once: a tracked deletion and the old place of
// a moved text are gone, an insertion and the new place stay, and of text
// written twice for older readers (mc:AlternateContent) one branch is read.
TEST(DocxUnitsTest, TrackedChangesAndAlternativesAreReadAsThePageShowsThem) {
  // The namespaces are written out in full here because a choice is picked by what its prefix
  // stands for: wps is declared and understood, w16se is declared but not understood, and
  // "nowhere" is not declared at all.
  const auto body = [](const std::string& inside) {
    return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
           "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
           "xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\"><w:body>" +
           inside + "</w:body></w:document>";
  };
  const auto p = [](const std::string& runs) { return "<w:p>" + runs + "</w:p>"; };
  const auto r = [](const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; };
  // A text box holds paragraphs of its own inside the paragraph that anchors it, which is why its
  // text gets a separate line between "Let it cool." and "Next".
  const auto box = [&](const std::string& text) {
    return "<w:txbxContent>" + p(r(text)) + "</w:txbxContent>";
  };
  struct Case {
    const char* story;
    std::string xml;
    const char* text;
  };
  // In the deletion case "Torque ", the inserted "12" and " Nm" remain. The deleted "10" stands in
  // an ordinary w:t, so the reader has to skip the whole w:del element and cannot rely on
  // w:delText alone. In the last case "a" is passed over for its prefix and "b" is the first
  // understood choice, so "c" and the fallback "d" are both left out.
  const Case cases[] = {
      {"a moved sentence is read at its new place only",
       body(p("<w:moveFrom w:id=\"0\">" + r("Check the oil.") + "</w:moveFrom>" + r("Drain it.")) +
            p("<w:moveTo w:id=\"1\">" + r("Check the oil.") + "</w:moveTo>")),
       "Drain it.\nCheck the oil.\n"},
      {"a deletion is gone, also one written with plain text elements, and an insertion stays",
       body(p(r("Torque ") + "<w:del w:id=\"2\">" + r("10") + "</w:del><w:ins w:id=\"3\">" + r("12") +
              "</w:ins>" + r(" Nm"))),
       "Torque 12 Nm\n"},
      {"a text box written as a shape and as its fallback is read once, on its own line",
       body(p(r("Let it cool.") + "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" + box("Hot surface") +
              "</mc:Choice><mc:Fallback>" + box("Hot surface") + "</mc:Fallback></mc:AlternateContent></w:r>") +
            p(r("Next"))),
       "Let it cool.\nHot surface\nNext\n"},
      {"a choice needing markup the reader does not know gives way to the fallback",
       body(p(r("Passed ") + "<mc:AlternateContent><mc:Choice Requires=\"w16se\"><w:r><w16se:symEx "
                             "w16se:char=\"2714\"/><w:t>(symbol)</w:t></w:r></mc:Choice><mc:Fallback>" +
              r("\u2714") + "</mc:Fallback></mc:AlternateContent>")),
       "Passed \u2714\n"},
      {"a choice naming an undeclared prefix gives way too, and only the first understood choice counts",
       body(p("<mc:AlternateContent><mc:Choice Requires=\"nowhere\">" + r("a") +
              "</mc:Choice><mc:Choice Requires=\"wps\">" + r("b") + "</mc:Choice><mc:Choice Requires=\"wps\">" +
              r("c") + "</mc:Choice><mc:Fallback>" + r("d") + "</mc:Fallback></mc:AlternateContent>")),
       "b\n"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::write_zip(dir / "letter.docx", {{"word/document.xml", c.xml}});
    EXPECT_EQ(documents::read_docx_units(dir / "letter.docx").units[0].text, c.text) << c.story;
  }
}

// Notes come after the body, then headers and footers, each kind under its
// mark; a header that several sections or pages share is read once.
TEST(DocxUnitsTest, NotesHeadersAndFootersFollowTheBodyOnceEach) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // Wraps content in the root element of a part, so the same helper builds the document, headers,
  // footers and notes.
  const auto part = [](const std::string& root, const std::string& inside) {
    return "<w:" + root + " xmlns:w=\"w\" xmlns:r=\"r\">" + inside + "</w:" + root + ">";
  };
  const auto p = [](const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
  // The first two notes are only the separator lines that Word draws and carry a w:type; they must
  // not count as notes. The third has a real text, and the tab between its reference mark and "Kit
  // FK-200." does not reach the result.
  const std::string notes =
      "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:type=\"continuationSeparator\" w:id=\"1\"><w:p><w:r><w:continuationSeparator/></w:r>"
      "</w:p></w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:tab/><w:t>Kit FK-200."
      "</w:t></w:r></w:p></w:footnote>";
  // The references are arranged to repeat: rH1 and rF are named in both sections, and rH3 is a
  // different part with the same words as rH1. rGone has a relationship, but its header9.xml is
  // not in the archive, and it is passed over without an error.
  const std::string sections =
      "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"first\" r:id=\"rH1\"/>"
      "<w:headerReference w:type=\"default\" r:id=\"rH2\"/><w:footerReference r:id=\"rF\"/>"
      "</w:sectPr></w:pPr></w:p>" + p("Body") +
      "<w:sectPr><w:headerReference r:id=\"rH1\"/><w:headerReference r:id=\"rH3\"/>"
      "<w:headerReference r:id=\"rGone\"/><w:footerReference r:id=\"rF\"/></w:sectPr>";
  testing::TempDir dir;
  // The endnotes part is cut off before the first note that starts with w:id, which leaves the two
  // separators. With no real note in it, the result has no mark for endnotes.
  testing::write_zip(
      dir / "letter.docx",
      {{"word/document.xml", part("document", "<w:body>" + sections + "</w:body>")},
       {"word/_rels/document.xml.rels",
        relationships_xml({{"rH1", "header1.xml", rel + "header"},
                           {"rH2", "header2.xml", rel + "header"},
                           {"rH3", "header3.xml", rel + "header"},
                           {"rGone", "header9.xml", rel + "header"},
                           {"rF", "footer1.xml", rel + "footer"},
                           {"rN", "footnotes.xml", rel + "footnotes"},
                           {"rE", "endnotes.xml", rel + "endnotes"}})},
       {"word/header1.xml", part("hdr", p("Manual, revision C"))},
       {"word/header2.xml", part("hdr", p("Pump PX-7"))},
       {"word/header3.xml", part("hdr", p("Manual, revision C"))},
       {"word/footer1.xml", part("ftr", p("Confidential"))},
       {"word/footnotes.xml", part("footnotes", notes)},
       {"word/endnotes.xml", part("endnotes", notes.substr(0, notes.find("<w:footnote w:id")))}});
  // The leading line break comes from the first paragraph, which holds only section properties.
  // "Manual, revision C" appears once although two parts contain it, and the headers stand in the
  // order in which the sections first name them.
  const std::string text =
      "\nBody\n[Footnotes]\nKit FK-200.\n[Header]\nManual, revision C\nPump PX-7\n[Footer]\nConfidential\n";
  EXPECT_EQ(documents::read_docx_units(dir / "letter.docx").units[0].text, text);
  // The plain extraction must give the very same text as the units, so a change to one reader has
  // to reach the other.
  EXPECT_EQ(documents::extract_docx_text(dir / "letter.docx").text, text);
}

TEST(DocxUnitsTest, OnlyElementsOfTheAskedLocalNameAreRuns) {
  const std::string xml =
      "<w:document><w:p><w:r><w:t>one</w:t><w:instrText>PAGE</w:instrText></w:r>"
      "<w:r><w:t></w:t><t>two</t><a:t>three</a:t></w:r></w:p></w:document>";
  // Only the part after the colon is compared, so w:t, t and a:t all match, and asking for "t"
  // gives the same result. Unlike in the unit reader the runs are joined by a blank, and the empty
  // w:t adds none.
  EXPECT_EQ(documents::collect_text_runs(xml, "w:t"), "one two three");
  EXPECT_EQ(documents::collect_text_runs(xml, "w:instrText"), "PAGE");
  EXPECT_EQ(documents::collect_text_runs(xml, "t"), "one two three");
  // The wrong end tag spoils the run it closes, so "lost" is dropped while the run completed
  // before it is kept. Broken input gives what was gathered so far and no error.
  EXPECT_EQ(documents::collect_text_runs("<w:t>kept</w:t><w:t>lost</w:x>", "w:t"), "kept");
  EXPECT_EQ(documents::collect_text_runs("not xml at all", "w:t"), "");
}

TEST(DocxUnitsTest, TheDocumentsPicturesComeFromItsRelationships) {
  const std::string link = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  testing::TempDir dir;
  // Of five relationships two names remain. rId2 is a hyperlink, rId3 is an image but marked
  // External, and rId4 repeats the target of rId1. A relative target is taken from word/, so
  // media/image1.png becomes word/media/image1.png, while a leading slash counts from the root of
  // the archive. The picture files themselves are not in the zip: the names come from the
  // relationships alone.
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
  EXPECT_EQ(units.units[0].text, "With pictures\n");
  EXPECT_EQ(units.units[0].image_refs, (std::vector<std::string>{"word/media/image1.png", "word/media/image2.jpeg"}));
  EXPECT_EQ(documents::list_docx_media(dir / "letter.docx"), units.units[0].image_refs);
}

TEST(DocxUnitsTest, BrokenRelationshipsOnlyLeaveThePicturesOut) {
  testing::TempDir dir;
  // The two bytes are neither valid UTF-8 nor XML. In the document part itself bad bytes end the
  // reading with an error; in the relationships they cost only the picture names.
  testing::write_zip(dir / "letter.docx", {{"word/document.xml", document_xml({"Text"})},
                                           {"word/_rels/document.xml.rels", "\xff\xfe"}});
  const auto units = documents::read_docx_units(dir / "letter.docx");
  EXPECT_EQ(units.units[0].text, "Text\n");
  EXPECT_TRUE(units.units[0].image_refs.empty());
}

TEST(DocxUnitsTest, TheExtractedTextIsTheDocumentsText) {
  testing::TempDir dir;
  testing::write_zip(dir / "letter.docx", {{"word/document.xml", document_xml({"Dear ", "reader"})}});
  // The expected string is compared character by character, so the order text, pages, format,
  // images matters too.
  EXPECT_EQ(documents::to_json(documents::extract_docx_text(dir / "letter.docx")).dump(),
            R"({"text":"Dear reader\n","pages":1,"format":"docx","images":[]})");
}

TEST(DocxUnitsTest, FailuresNameWhatWasWrong) {
  testing::TempDir dir;
  // Entry names are matched with their case, so word/Document.xml does not stand in for
  // word/document.xml.
  testing::write_zip(dir / "no-document.docx", {{"word/Document.xml", document_xml({"wrong case"})}});
  // \xc3 opens a two-byte UTF-8 sequence, but the next byte is the "<" of the end tag, so the text
  // is invalid although the zip itself is sound.
  testing::write_zip(dir / "not-text.docx", {{"word/document.xml", "<w:t>\xc3</w:t>"}});
  write_file_atomic(dir / "plain.docx", "not a zip");
  struct Case {
    const char* file;
    AppError::Kind kind;
    const char* message;
  };
  // A file that cannot be found keeps the kind Io and the plain system message; once the file is
  // there, the faults become Other with a sentence naming the step that failed.
  const Case cases[] = {
      {"no-document.docx", AppError::Kind::Other, "Failed to find word/document.xml in DOCX: No such file"},
      {"not-text.docx", AppError::Kind::Other, "Failed to read document.xml: stream did not contain valid UTF-8"},
      {"plain.docx", AppError::Kind::Other, "Failed to open DOCX as zip: Not a zip archive"},
      {"missing.docx", AppError::Kind::Io, "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    try {
      documents::read_docx_units(dir / c.file);
      // Reached only if the read returned normally, which is a failure for each of these files.
      ADD_FAILURE() << c.file << ": no error";
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.file;
      EXPECT_EQ(e.message(), c.message) << c.file;
    }
  }
}

}  // namespace
}  // namespace zelt
