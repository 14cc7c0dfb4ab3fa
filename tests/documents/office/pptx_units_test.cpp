/*
 * Builds small decks as zip files in a temporary folder, reads them back and compares the units,
 * one per slide, with what the slide, notes, relationship and chart parts should give. Most tests
 * run a table of cases, each with its own folder and deck, so no state passes from one case to the
 * next. The later tests turn to slide content in hand-written XML, where the plain-text extraction
 * must agree with the units, and to the errors that end a read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "documents/office/extract_pptx_text.h"
#include "documents/office/read_pptx_units.h"
#include "support/office_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

using testing::Relationship;
using testing::relationships_xml;
using testing::slide_xml;
using testing::ZipPart;

// Flattens the units to one string, so that a single comparison covers count, order, number and
// label: slides 1 and 10 give "1:Slide 1,10:Slide 10". No units give an empty string.
std::string numbers(const documents::DocUnits& units) {
  std::string out;
  for (const auto& u : units.units) out += (out.empty() ? "" : ",") + std::to_string(u.n) + ":" + u.label;
  return out;
}

TEST(PptxUnitsTest, SlidesComeInTheOrderOfTheirNumbers) {
  struct Case {
    const char* story;
    std::vector<std::string> names;  // in archive order
    const char* units;
  };
  // Sorting is by number, not by text, which would put slide10 before slide2. Numbers need be
  // neither consecutive nor unique: slide01 and slide1 both count as 1 and both stay. A name that
  // differs only in case is not a slide, and a deck without slides gives no units rather than an
  // error.
  const Case cases[] = {
      {"slide10 stored first still comes last",
       {"ppt/slides/slide10.xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml"},
       "1:Slide 1,2:Slide 2,10:Slide 10"},
      {"a removed slide leaves its number out", {"ppt/slides/slide1.xml", "ppt/slides/slide3.xml"}, "1:Slide 1,3:Slide 3"},
      {"layouts, masters and relationships are no slides",
       {"ppt/slideLayouts/slideLayout1.xml", "ppt/slideMasters/slideMaster1.xml", "ppt/slides/_rels/slide1.xml.rels",
        "ppt/slides/slide1.xml", "ppt/presentation.xml"},
       "1:Slide 1"},
      {"equal numbers keep archive order", {"ppt/slides/slide01.xml", "ppt/slides/slide1.xml"}, "1:Slide 1,1:Slide 1"},
      {"names are compared exactly", {"PPT/slides/slide1.xml", "ppt/Slides/slide2.xml", "ppt/slides/slide3.XML"}, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    std::vector<ZipPart> parts;
    // Every part gets sound slide XML, even the layouts and relationships. If the reader picked
    // one of them by mistake, it would show up as an extra unit instead of failing to parse. The
    // text is the part's own name.
    for (const auto& name : c.names) parts.push_back({name, slide_xml({name})});
    testing::write_zip(dir / "deck.pptx", parts);
    const auto units = documents::read_pptx_units(dir / "deck.pptx");
    EXPECT_EQ(numbers(units), c.units) << c.story;
    EXPECT_EQ(units.doc_format, "pptx");
    EXPECT_EQ(units.unit_kind, "slide");
    // The total counts the slides found, not the highest slide number: with slides 1 and 3 it is
    // 2.
    EXPECT_EQ(units.total_units, units.units.size());
  }
}

TEST(PptxUnitsTest, ParagraphsAndSpeakerNotesMakeTheSlidesText) {
  const std::string forty(40, 'x');
  const std::string hundred(100, 'n');
  struct Case {
    const char* story;
    std::vector<std::string> slide;
    std::optional<std::vector<std::string>> notes;
    std::string text;
    bool low_text;
  };
  // A text is thin below 64 bytes, measured without the blanks around it: 63 letters between two
  // pairs of blanks make 67 bytes and still count as thin, though the text itself keeps its
  // blanks. Notes are added before measuring, so 40 bytes on the slide with 100 in the notes are
  // enough. An empty paragraph inside the text leaves an empty line, but one at the start leaves
  // nothing.
  const Case cases[] = {
      {"paragraphs are lines", {"Title", "", "Body"}, std::nullopt, "Title\n\nBody", true},
      {"an empty first paragraph adds no line break", {"", "Only"}, std::nullopt, "Only", true},
      {"notes follow their heading", {"Title"}, std::vector<std::string>{"Say hello", "twice"},
       "Title\n[Speaker notes]\nSay hello\ntwice", true},
      {"whitespace-only notes add nothing", {"Title"}, std::vector<std::string>{"   "}, "Title", true},
      {"notes count toward the text's length", {forty}, std::vector<std::string>{hundred},
       forty + "\n[Speaker notes]\n" + hundred, false},
      {"64 bytes of slide text is enough", {std::string(64, 'y')}, std::nullopt, std::string(64, 'y'), false},
      {"63 bytes between blanks is thin", {"  " + std::string(63, 'z') + "  "}, std::nullopt,
       "  " + std::string(63, 'z') + "  ", true},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    std::vector<ZipPart> parts{{"ppt/slides/slide1.xml", slide_xml(c.slide)}};
    // The deck has no relationships part, so these notes reach slide 1 through the number in their
    // name.
    if (c.notes) parts.push_back({"ppt/notesSlides/notesSlide1.xml", slide_xml(*c.notes)});
    testing::write_zip(dir / "deck.pptx", parts);
    const auto units = documents::read_pptx_units(dir / "deck.pptx");
    ASSERT_EQ(units.units.size(), 1u) << c.story;
    EXPECT_EQ(units.units[0].text, c.text) << c.story;
    EXPECT_EQ(units.units[0].low_text, c.low_text) << c.story;
  }
}

// A deck links each slide to its notes through the slide's relationships;
// pandoc numbers the notes in the order of the slides that have them. The
// number in the names decides only where the relationships cannot be read.
TEST(PptxUnitsTest, ASlidesNotesAreTheOnesItsRelationshipsName) {
  const std::string notes_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide";
  const std::string layout_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";
  const Relationship layout{"rId1", "../slideLayouts/slideLayout1.xml", layout_type};
  // The layout relationship comes first in each list, so the reader has to choose by type and
  // cannot simply take the first target.
  const auto names_notes = [&](const std::string& target) {
    return relationships_xml({layout, {"rId2", target, notes_type}});
  };
  struct Case {
    const char* story;
    std::optional<std::string> rels;  // of slide 3; none: no relationships part
    std::string text;
  };
  // Relationships that can be read have the last word, even when they lead to no notes: an
  // external link, a missing part or a target that is a slide leaves "Three" alone, although
  // notesSlide3 is in the deck. Falling back to the number is right only when the part is absent,
  // is not UTF-8 or breaks off before it names any notes. Damage here never fails the read, unlike
  // damage in a slide or its notes.
  const Case cases[] = {
      {"the relationship names notes of another number", names_notes("../notesSlides/notesSlide1.xml"),
       "Three\n[Speaker notes]\nfor one"},
      {"the relationship names the notes of its number", names_notes("../notesSlides/notesSlide3.xml"),
       "Three\n[Speaker notes]\nfor three"},
      {"relationships without notes mean no notes", relationships_xml({layout}), "Three"},
      {"notes linked from outside the deck are none",
       relationships_xml({layout, {"rId2", "https://example.invalid/notes.xml", notes_type, "External"}}), "Three"},
      {"a notes relationship to a part the deck lacks", names_notes("../notesSlides/notesSlide7.xml"), "Three"},
      {"a notes relationship to a part that is no notes", names_notes("slide2.xml"), "Three"},
      {"no relationships part: notes by number", std::nullopt, "Three\n[Speaker notes]\nfor three"},
      {"relationships that are no UTF-8 text: notes by number", std::string("\xff\xfe"),
       "Three\n[Speaker notes]\nfor three"},
      {"relationships broken before naming notes: notes by number",
       "<Relationships><Relationship Id=\"rId1\" Type=\"" + layout_type + "\" Target=\"x.xml\"/><Relat",
       "Three\n[Speaker notes]\nfor three"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    // The deck holds notes 1 and 3 in every case, so the text shows which rule chose: "for one"
    // can come only from a relationship, while "for three" is also what the number would give.
    // Slide 2 has neither relationships nor notes of its number.
    std::vector<ZipPart> parts{{"ppt/slides/slide2.xml", slide_xml({"Two"})},
                               {"ppt/slides/slide3.xml", slide_xml({"Three"})},
                               {"ppt/notesSlides/notesSlide1.xml", slide_xml({"for one"})},
                               {"ppt/notesSlides/notesSlide3.xml", slide_xml({"for three"})}};
    if (c.rels) parts.push_back({"ppt/slides/_rels/slide3.xml.rels", *c.rels});
    testing::write_zip(dir / "deck.pptx", parts);
    const auto units = documents::read_pptx_units(dir / "deck.pptx");
    ASSERT_EQ(units.units.size(), 2u) << c.story;
    // Slide 2 must stay without notes whatever slide 3's relationships say, so notes must not
    // spill over to a neighbour.
    EXPECT_EQ(units.units[0].text, "Two") << c.story;
    EXPECT_EQ(units.units[1].text, c.text) << c.story;
  }
}

TEST(PptxUnitsTest, ASlideListsThePicturesItShowsOnce) {
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  struct Case {
    const char* story;
    std::vector<std::string> embeds;
    std::optional<std::string> rels;  // none: no relationships part
    std::vector<std::string> refs;
  };
  // References are archive names, resolved against the slide's folder, and they are unique by
  // name, not by id: rId1 and rId2 both naming a.png give one entry. External links and
  // relationships of another type are left out. When an id occurs twice, the first one wins. In
  // the broken part the tag of rId1 is closed and that of rId2 is not, so only a.png is kept.
  const Case cases[] = {
      {"a picture one folder up", {"rId2"}, relationships_xml({{"rId2", "../media/image3.png"}}),
       {"ppt/media/image3.png"}},
      {"a linked picture and one used twice",
       {"rId1", "rId2", "rId1"},
       relationships_xml({{"rId1", "../media/a.png"}, {"rId2", "https://example.invalid/b.png", image, "External"}}),
       {"ppt/media/a.png"}},
      {"two ids naming one picture", {"rId1", "rId2"},
       relationships_xml({{"rId1", "../media/a.png"}, {"rId2", "../media/a.png"}}), {"ppt/media/a.png"}},
      {"only image relationships count", {"rId1"},
       relationships_xml({{"rId1", "../media/clip.wav",
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio"}}),
       {}},
      {"a mode other than External is a part", {"rId1"},
       relationships_xml({{"rId1", "../media/a.png", image, "Internal"}}), {"ppt/media/a.png"}},
      {"the first relationship of an id counts", {"rId1"},
       relationships_xml({{"rId1", "../media/first.png"}, {"rId1", "../media/second.png"}}),
       {"ppt/media/first.png"}},
      {"no relationships part", {"rId1"}, std::nullopt, {}},
      {"a broken relationships part keeps what came before", {"rId1", "rId2"},
       "<Relationships><Relationship Id=\"rId1\" Type=\"" + image + "\" Target=\"../media/a.png\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + image + "\" Target=\"../media/b.png\"",
       {"ppt/media/a.png"}},
      {"an unreadable relationships part", {"rId1"}, std::string("\xff\xfe not text"), {}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    // The media files themselves are not in the archive, so a reference says what the slide names,
    // not that the picture exists.
    std::vector<ZipPart> parts{{"ppt/slides/slide1.xml", slide_xml({"A slide with pictures"}, c.embeds)}};
    if (c.rels) parts.push_back({"ppt/slides/_rels/slide1.xml.rels", *c.rels});
    testing::write_zip(dir / "deck.pptx", parts);
    const auto units = documents::read_pptx_units(dir / "deck.pptx");
    ASSERT_EQ(units.units.size(), 1u) << c.story;
    // The slide's text has to survive relationships that are broken or unreadable; only the
    // picture list may shrink.
    EXPECT_EQ(units.units[0].text, "A slide with pictures") << c.story;
    EXPECT_EQ(units.units[0].image_refs, c.refs) << c.story;
  }
}

// A table's row is one line of tab-parted cells, as in word tables, and a
// chart's title, series, categories and axis titles follow the slide's own
// text; both readers read a slide so.
TEST(PptxUnitsTest, TableRowsAreLinesOfCellsAndChartsBringTheirWords) {
  // The prefixes are bound to one-letter namespace names, so reading must not depend on the real
  // namespace addresses. The builders below nest into this one and escape nothing: the words
  // passed in must already be valid XML text.
  const auto sld = [](const std::string& inside) {
    return "<p:sld xmlns:a=\"a\" xmlns:p=\"p\" xmlns:r=\"r\" xmlns:c=\"c\"><p:cSld><p:spTree>" + inside +
           "</p:spTree></p:cSld></p:sld>";
  };
  const auto p = [](const std::string& text) { return "<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>"; };
  const auto shape = [&](const std::string& text) { return "<p:sp><p:txBody>" + p(text) + "</p:txBody></p:sp>"; };
  // Takes finished paragraphs rather than text, so that a case can put several paragraphs, a line
  // break or none of either into one cell.
  const auto cell = [](const std::string& paragraphs) { return "<a:tc><a:txBody>" + paragraphs + "</a:txBody></a:tc>"; };
  const auto table = [](const std::string& rows) {
    return "<p:graphicFrame><a:graphic><a:graphicData><a:tbl><a:tblGrid/>" + rows +
           "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  };
  const auto chart_frame = [](const std::string& id) {
    return "<p:graphicFrame><a:graphic><a:graphicData><c:chart r:id=\"" + id +
           "\"/></a:graphicData></a:graphic></p:graphicFrame>";
  };
  const auto rich = [&](const std::string& text) { return "<c:tx><c:rich>" + p(text) + "</c:rich></c:tx>"; };
  const auto values = [](const std::vector<std::string>& vs) {
    std::string out = "<c:strCache>";
    for (const auto& v : vs) out += "<c:pt><c:v>" + v + "</c:v></c:pt>";
    return out + "</c:strCache>";
  };
  // Besides its name and categories, a series carries decoys: the formula "Sheet1!$B$1", a data
  // label with its own c:tx, and the value 42. The label has the same element names as the series
  // name, so only its place inside c:dLbls tells the two apart. None of the decoys may reach the
  // text.
  const auto series = [&](const std::string& name, const std::vector<std::string>& categories) {
    return "<c:ser><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f>" + values({name}) + "</c:strRef></c:tx>"
           "<c:dLbls><c:dLbl><c:tx><c:strRef>" + values({"a label's cell"}) + "</c:strRef></c:tx></c:dLbl></c:dLbls>"
           "<c:cat><c:strRef>" + values(categories) + "</c:strRef></c:cat>"
           "<c:val><c:numRef><c:numCache><c:pt><c:v>42</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>";
  };
  // Both series repeat the categories North and South, which must come out once. The title in the
  // extension list sits deeper than the chart's own and must not be read as another title.
  const std::string chart =
      "<c:chartSpace xmlns:c=\"c\" xmlns:a=\"a\"><c:chart><c:title>" + rich("Pump-down time") + "</c:title>"
      "<c:plotArea><c:barChart>" + series("Before", {"North", "South"}) + series("After", {"North", "South"}) +
      "</c:barChart><c:catAx><c:title>" + rich("Chamber") + "</c:title></c:catAx><c:valAx><c:title>" +
      rich("Minutes") + "</c:title></c:valAx></c:plotArea>"
      "<c:extLst><c:ext><c:title>" + rich("repeated") + "</c:title></c:ext></c:extLst></c:chart></c:chartSpace>";
  const std::string chart_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
  struct Case {
    const char* story;
    std::string slide;
    const char* text;
  };
  // A blank cell still takes its tab, so the row with "Heater" and an empty cell reads "Heater\t",
  // and columns stay aligned. Breaks inside a cell become blanks because a newline would end the
  // row. In the chart case the frame of rIdChart appears twice but its words once, and rIdNone
  // names chart9, which the deck lacks, so it adds nothing.
  const Case cases[] = {
      {"rows are lines, cells are parted by tabs, empty cells stay",
       sld(shape("Settings") + table("<a:tr>" + cell(p("Setting")) + cell(p("Value")) + "</a:tr><a:tr>" +
                                     cell(p("Heater")) + cell("<a:p/>") + "</a:tr>") + shape("After")),
       "Settings\nSetting\tValue\nHeater\t\nAfter"},
      {"inside a cell, paragraphs and line breaks are one blank",
       sld(table("<a:tr>" + cell(p("Heater") + p("set point")) +
                 cell("<a:p><a:r><a:t>120</a:t></a:r><a:br/><a:r><a:t>°C</a:t></a:r></a:p>") + "</a:tr>")),
       "Heater set point\t120 °C"},
      {"a line break inside a paragraph parts its lines", sld("<p:sp><p:txBody><a:p><a:r><a:t>Vent</a:t></a:r>"
                                                               "<a:br/><a:r><a:t>slowly</a:t></a:r></a:p></p:txBody></p:sp>"),
       "Vent\nslowly"},
      {"a chart's title, series, categories and axis titles follow the slide's text, its numbers do not",
       sld(shape("Trend") + chart_frame("rIdChart") + chart_frame("rIdChart") + chart_frame("rIdNone")),
       "Trend\nPump-down time\nBefore\tAfter\nNorth\tSouth\nChamber\nMinutes"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    // Each case gets the chart and its relationship, also the slides that show no chart. Their
    // expected texts hold no chart words, so a chart counts only where a frame refers to it.
    testing::write_zip(dir / "deck.pptx",
                       {{"ppt/slides/slide1.xml", c.slide},
                        {"ppt/slides/_rels/slide1.xml.rels",
                         testing::relationships_xml({{"rIdChart", "../charts/chart1.xml", chart_type},
                                                     {"rIdNone", "../charts/chart9.xml", chart_type}})},
                        {"ppt/charts/chart1.xml", chart}});
    const auto units = documents::read_pptx_units(dir / "deck.pptx");
    ASSERT_EQ(units.units.size(), 1u) << c.story;
    EXPECT_EQ(units.units[0].text, c.text) << c.story;
    // The plain-text extraction wraps the same slide text in a heading line and a closing newline,
    // so a change to how one reader treats tables or charts must hold for the other.
    EXPECT_EQ(documents::extract_pptx_text(dir / "deck.pptx").text, "--- Slide 1 ---\n" + std::string(c.text) + "\n")
        << c.story;
  }
}

TEST(PptxUnitsTest, FailuresEndTheWholeReadWithOneSentence) {
  struct Case {
    const char* story;
    std::vector<ZipPart> parts;
    std::string error;
  };
  // A sound slide does not rescue the read: in the first case slide 2 is fine, yet the broken
  // slide 1 ends everything with an error and no partial units. XML errors name the part at fault;
  // the UTF-8 error does not.
  const Case cases[] = {
      {"a slide with broken XML",
       {{"ppt/slides/slide2.xml", slide_xml({"fine"})}, {"ppt/slides/slide1.xml", "<p:sld><a:t>cut"}},
       "XML parse error in ppt/slides/slide1.xml: "},
      {"notes with broken XML",
       {{"ppt/slides/slide1.xml", slide_xml({"fine"})}, {"ppt/notesSlides/notesSlide1.xml", "<a:t></a:p>"}},
       "XML parse error in ppt/notesSlides/notesSlide1.xml: "},
      {"a slide that is no UTF-8 text", {{"ppt/slides/slide1.xml", "<a:t>\xff</a:t>"}},
       "IO error: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    testing::write_zip(dir / "deck.pptx", c.parts);
    try {
      documents::read_pptx_units(dir / "deck.pptx");
      // Reaching this line means that the read returned. The failure is recorded with the story,
      // and the loop goes on to the other cases.
      ADD_FAILURE() << c.story << ": no error";
    } catch (const AppError& e) {
      // Only the beginning is compared, because the XML parser's own words follow the part's name.
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error) << c.story << ": " << e.what();
    }
  }
}

// The two failures differ in kind: a file that opens but is no archive gives Other with a message
// about the zip, while a missing file gives Io with the system's own message. Both kind and
// message are compared whole.
TEST(PptxUnitsTest, AFileThatIsNoZipOrNotThereFails) {
  testing::TempDir dir;
  write_file_atomic(dir / "deck.pptx", "just some text");
  try {
    documents::read_pptx_units(dir / "deck.pptx");
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    EXPECT_EQ(e.message(), "Failed to open PPTX as zip: Not a zip archive");
  }
  try {
    documents::read_pptx_units(dir / "missing.pptx");
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Io);
    EXPECT_EQ(e.message(), "No such file or directory (os error 2)");
  }
}

}  // namespace
}  // namespace zelt
