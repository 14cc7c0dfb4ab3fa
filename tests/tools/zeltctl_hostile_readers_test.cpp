// Small files of millions of empty pieces (shared strings, cells, sheets,
// relationships, paragraphs, slides, pictures, charts, pages, elements inside
// one another, formulas that name one another), one per reader, and a deck
// whose slides inflate to gigabytes of blanks, read by the commands that read
// documents in a zeltctl held to 1 GiB of address space: each is answered,
// refused at the first part past a cap with the cap's sentence or read
// without the pieces it cannot keep, the process lives to answer the next
// line, and a plain file of each kind still reads under the same limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/files.h"
#include "support/office_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/test_core.h"
#include "support/workbook_fixtures.h"
#include "support/xls_fixtures.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::RepeatedPart;
using testing_ctl::args;
using testing_ctl::run_lines;

// The shift is done in 64 bits, so multiples are too: 1024 * kMiB is 1,073,741,824 bytes.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// Address space, not resident memory: zeltctl's threads reserve their stacks
// and heaps up front, so this is far above what it touches.
constexpr std::uint64_t kAddressSpace = 1024 * kMiB;

// A single request about a case's file and the answer it must get. The answer is compared
// character for character, so a changed word in a sentence or a changed key order in the JSON
// fails the test.
struct Line {
  std::string command;  // doc_read_units or file_extract_text
  std::string answer;   // the whole answer line
  // Further arguments, such as unit_start and unit_end. expect_answers adds the path to a copy of
  // this object, so a "path" set here would be overwritten.
  Json range = Json::object();
};

// A file to write and the lines to ask about it. One file may be asked about several times, with
// different commands or ranges, without being written again.
struct Case {
  const char* story;
  // Names must differ within a table, because its files are all in place before the first command
  // runs. "sheets.xlsx" and "Sheets.XLSX" differ only in case, so the file system has to tell them
  // apart.
  std::string file;  // under the data directory's documents
  // Called with the full path before zeltctl starts, so it runs outside the memory limit and may
  // check the size of what it wrote.
  std::function<void(const fs::path&)> write;
  std::vector<Line> lines;
};

// Writes every case's file, runs all lines in one zeltctl under the memory
// limit (no extraction tool under an empty home, so the commands' own readers
// answer) and compares each answer; a process that died answers no more.
void expect_answers(const std::vector<Case>& cases) {
  testing::TempDir dir;
  const auto documents = dir / "data" / "documents";
  create_dirs(documents);
  create_dirs(dir / "home");
  // These three lists grow together, one entry per line asked, so a single index finds the
  // request, its expected answer and its label.
  std::vector<std::string> lines;
  std::vector<std::string> expected;
  std::vector<std::string> stories;
  for (const auto& c : cases) {
    c.write(documents / c.file);
    for (const auto& line : c.lines) {
      // The cases are const, so the arguments are copied before the path goes in.
      Json a = line.range;
      a["path"] = (documents / c.file).string();
      lines.push_back(line.command + " " + args(a));
      expected.push_back(line.answer);
      stories.push_back(fmt::format("{} ({})", c.story, line.command));
    }
  }
  // The assignment stands before the command, so it sets HOME for that command alone. The limit is
  // given in bytes, and the trailing space separates "--" from the program that follows.
  const std::string launcher =
      "HOME=" + (dir / "home").string() + " prlimit --as=" + std::to_string(kAddressSpace) + " -- ";
  const auto answers = run_lines(dir / "data", lines, launcher);
  // This is an EXPECT, so the answers that did arrive are still compared. If the process dies on
  // the third of five lines, the count reports two answers and the loop below checks those two,
  // which stops it from reading past the shorter list.
  EXPECT_EQ(answers.size(), lines.size()) << "zeltctl died after " << answers.size() << " answers";
  for (std::size_t i = 0; i < std::min(answers.size(), expected.size()); ++i)
    EXPECT_EQ(answers[i], expected[i]) << stories[i];
}

// The sentence goes between the quotes as it stands, without JSON escaping, so it must hold no
// double quote or backslash. Single quotes, as in "Sheet 'S'", are fine.
std::string err(const std::string& sentence) { return "err \"" + sentence + "\""; }

// --- Workbooks ---

constexpr const char* kSheetHead =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
constexpr const char* kSheetTail = "</sheetData></worksheet>";
// Declares the r prefix that the r:id of each sheet needs and leaves <sheets> open; sheet_list
// closes it after the repeated items.
constexpr const char* kWorkbookHead =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
// The id is rId0 because {n} counts from 0, so a single copy of kSheetRelationship gets exactly
// that id.
constexpr const char* kOneSheet = R"(<sheet name="S" sheetId="1" r:id="rId0"/>)";
constexpr const char* kRelationshipsHead =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
// {n} stands for the number of the copy and is filled in when the part is written, which gives
// each relationship an id of its own.
constexpr const char* kSheetRelationship =
    R"(<Relationship Id="rId{n}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)";

// An Office Open XML workbook of one sheet part that all its sheets name, with
// each of its parts given as a repeated part.
void write_workbook(const fs::path& file, RepeatedPart sheets, RepeatedPart relationships, RepeatedPart sheet,
                    RepeatedPart strings = {"xl/sharedStrings.xml", "<sst>", "", 0, "</sst>"}, int level = 1) {
  // Left at its default, the strings part has a count of 0 and comes out as an empty table, its
  // opening tag followed directly by its closing one.
  testing::write_repeated_zip(file, {std::move(sheets), std::move(relationships), std::move(sheet), std::move(strings)},
                              level);
}

// Called without arguments it lists the one sheet S. A case that needs many sheets passes an item
// with {n} in its name and a count, and still points each at rId0 so that one sheet part serves
// them all.
RepeatedPart sheet_list(std::string item = kOneSheet, std::uint64_t count = 1) {
  return {"xl/workbook.xml", kWorkbookHead, std::move(item), count, "</sheets></workbook>"};
}

// The sheets in these tests refer to rId0 only, so copies beyond the first add to the number of
// relationships and to nothing else.
RepeatedPart sheet_relationships(std::uint64_t count = 1) {
  // rId0, rId1… all name the one part.
  return {"xl/_rels/workbook.xml.rels", kRelationshipsHead, kSheetRelationship, count, "</Relationships>"};
}

// The text in `inside` is written once before the repeated items and `after` once behind them. The
// case of one repeated cell opens its row in the first and closes it in the second; with a count
// of 0 the sheet holds just `inside`.
RepeatedPart sheet_part(std::string inside, std::string item = "", std::uint64_t count = 0, std::string after = "") {
  return {"xl/worksheets/sheet1.xml", kSheetHead + inside, std::move(item), count, after + kSheetTail};
}

// An OpenDocument spreadsheet whose tables are `table` repeated.
void write_odf_spreadsheet(const fs::path& file, std::string table, std::uint64_t count) {
  // The mimetype part has a count of 0, so its opening text is its whole content. Only the tables
  // in content.xml are repeated.
  testing::write_repeated_zip(
      file, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", "", 0, ""},
             {"content.xml",
              R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
              R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
              R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)",
              std::move(table), count, "</office:spreadsheet></office:body></office:document-content>"}});
}

// A table named T{n} of `rows` rows of `per_row` number cells.
std::string odf_number_table(int rows, int per_row) {
  // The row is built once and then copied. With 63 rows of 15,874 cells a table holds 1,000,062,
  // so one table stays under the cap of 2,000,000 and two, with 2,000,124, pass it.
  std::string row = "<table:table-row>";
  for (int c = 0; c < per_row; ++c) row += R"(<table:table-cell office:value-type="float" office:value="1"/>)";
  row += "</table:table-row>";
  // This is a plain string, not a format call, so {n} stays as it is until the part is written;
  // there it becomes T0, T1 and so on, which is how the second sheet gets the name T1.
  std::string table = R"(<table:table table:name="T{n}">)";
  for (int r = 0; r < rows; ++r) table += row;
  return table + "</table:table>";
}

// An SST of `count` empty strings, continued over CONTINUE records as Excel
// continues a long table (a string never split).
std::string empty_strings_sst(std::uint32_t count) {
  // Writes the lowest byte first, as the format stores its numbers: 21,000, or 0x5208, becomes 08
  // 52 00 00.
  const auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
                       static_cast<char>(v >> 24)};
  };
  // At three bytes a string, 21,000 take 63,000 bytes, or 63,008 with the two counts in the first
  // record. That stays below 65,535, the most a record's two-byte length can state.
  constexpr std::uint32_t kPerRecord = 21'000;
  // The length is given because the text begins with a zero byte; without it the string would come
  // out empty. The three bytes are a two-byte character count of 0 and a byte of flags.
  const std::string empty("\0\0\0", 3);
  std::string records;
  // The table opens with two counts, the uses of strings and the distinct strings, both set to
  // `count`. They belong to the first record only.
  std::string data = u32(count) + u32(count);
  std::uint32_t written = 0;
  bool first = true;
  // For 10,000,001 strings this makes 477 records: 476 full ones hold 9,996,000 and the last holds
  // 4,001. A count of 0 would write no record at all.
  while (written < count) {
    const std::uint32_t n = std::min(kPerRecord, count - written);
    data.reserve(data.size() + 3 * n);
    for (std::uint32_t i = 0; i < n; ++i) data += empty;
    records += testing::biff_record(first ? 0x00FC : 0x003C, data);
    // Without this the next record would carry the two counts and the earlier strings again.
    data.clear();
    first = false;
    written += n;
  }
  return records;
}

// A FORMULA record whose result is the number 0, as LibreOffice stores a
// text formula's result it did not work out, holding these tokens.
std::string zero_result_formula(std::uint16_t row, std::uint16_t column, const std::string& tokens) {
  // Keeps the low 16 bits, lowest byte first. A token string longer than 65,535 bytes would
  // therefore get a wrong length.
  const auto u16 = [](std::uint64_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
  // The fields follow in the record's fixed order: row, column, cell format, eight bytes of
  // result, options, four bytes that are left at zero, the length of the tokens and the tokens
  // themselves. Eight zero bytes are the number 0 as a double.
  return testing::biff_record(0x0006, u16(row) + u16(column) + u16(0) + std::string(8, '\0') + u16(0) +
                                          std::string(4, '\0') + u16(tokens.size()) + tokens);
}

// Rows 1 to 16 of column A each join the cell above four times over; row 0
// holds an empty text. Worked out anew each time, row n takes 4^n steps.
std::string fourfold_text_formulas() {
  // A string token with no characters. Its length is given as 3 because the literal holds zero
  // bytes.
  const std::string empty_text("\x17\x00\x00", 3);
  std::string records = zero_result_formula(0, 0, empty_text);
  for (std::uint16_t row = 1; row <= 16; ++row) {
    // A reference token: the row in two bytes, then the column in two, whose top bits in 0xC0 mark
    // both as relative. Rows stop at 16, so row - 1 fits in the low byte and the high one can stay
    // 0.
    const std::string above{'\x44', static_cast<char>(row - 1), '\0', '\0', '\xC0'};
    // Tokens are in postfix order, operands before their operator, so four references need three
    // joins (0x08). Worked out anew each time, row 12 alone would take 4^12 = 16,777,216 steps,
    // already past the cap of 10,000,000.
    records += zero_result_formula(row, 0, above + above + "\x08" + above + "\x08" + above + "\x08");
  }
  return records;
}

// Each oversized file goes past a single cap and keeps the rest of its content small, so the
// sentence in the answer shows which cap stopped it. The plain workbook comes last, so it is read
// by a process that has already refused the others.
TEST(ZeltctlHostileReadersTest, WorkbooksOfEmptyPiecesAreRefusedAtTheirCapsWithinALimitedMemory) {
  const std::vector<Case> cases{
      {"the workbook of the report: 52 million empty shared strings in a few hundred KB", "strings.xlsx",
       [](const fs::path& f) {
         // The entries alone inflate to 260,000,000 bytes, five for each "<si/>". Level 9 packs
         // them tightly enough for the size check that follows.
         write_workbook(f, sheet_list(), sheet_relationships(), sheet_part(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"),
                        {"xl/sharedStrings.xml", "<sst>", "<si/>", 52'000'000, "</sst>"}, 9);
         EXPECT_LT(fs::file_size(f), 512 * 1024u);
       },
       {{"doc_read_units", err("Failed to open spreadsheet: xl/sharedStrings.xml cannot be read: entry "
                               "xl/sharedStrings.xml holds more than 10,000,000 shared strings")}}},
      {"one cell written two million times", "cell.xlsx",
       [](const fs::path& f) {
         // The copies all name A1, so the cap has to count cells as they are written in the file,
         // not distinct positions. 2,000,001 is one past it.
         write_workbook(f, sheet_list(), sheet_relationships(),
                        sheet_part(R"(<row r="1">)", R"(<c r="A1"><v>1</v></c>)", 2'000'001, "</row>"));
       },
       {{"doc_read_units",
         err("Sheet 'S' unreadable: the workbook holds more than 2,000,000 cells in the first 500 rows of its sheets")}}},
      {"ten thousand and one sheets", "sheets.xlsx",
       [](const fs::path& f) {
         // The sheet part they share has no rows, so the list in the workbook part is the only
         // thing that is too long.
         write_workbook(f, sheet_list(R"(<sheet name="S{n}" sheetId="{n}" r:id="rId0"/>)", 10'001),
                        sheet_relationships(), sheet_part(""));
       },
       {{"doc_read_units", err("Failed to open spreadsheet: xl/workbook.xml cannot be read: entry xl/workbook.xml "
                               "holds more than 10,000 sheets")}}},
      {"a hundred thousand and one relationships", "relationships.xlsx",
       [](const fs::path& f) { write_workbook(f, sheet_list(), sheet_relationships(100'001), sheet_part("")); },
       {{"doc_read_units", err("Failed to open spreadsheet: xl/_rels/workbook.xml.rels cannot be read: entry "
                               "xl/_rels/workbook.xml.rels holds more than 100,000 relationships")}}},
      {"31 sheets of one part whose range of empty cells is 16,384 wide", "tabs.xlsx",
       [](const fs::path& f) {
         // Two stored cells span 500 rows of 16,384 columns, since XFD is the last of them. That
         // makes 500 times 16,383 tabs, 499 line breaks and two digits, or 8,192,001 bytes. Eight
         // sheets stay under 67,108,864 bytes and the ninth does not; it is called S8 because {n}
         // starts at 0.
         write_workbook(f, sheet_list(R"(<sheet name="S{n}" sheetId="{n}" r:id="rId0"/>)", 31), sheet_relationships(),
                        sheet_part(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="500"><c r="XFD500"><v>1</v></c></row>)"));
       },
       // Each sheet writes 8,192,001 bytes, mostly tabs; the ninth passes 64 MiB.
       {{"doc_read_units", err("Sheet 'S8' unreadable: the workbook's text passes 64 MiB")}}},
      {"an OpenDocument spreadsheet of ten thousand and one empty sheets, under an upper-case name", "Sheets.XLSX",
       [](const fs::path& f) { write_odf_spreadsheet(f, R"(<table:table table:name="T{n}"/>)", 10'001); },
       // Every kind is tried in turn under such a name, and none opens it.
       {{"doc_read_units", err("Failed to open spreadsheet: Cannot detect file format")}}},
      {"an OpenDocument spreadsheet whose two sheets hold a million and one cells each", "Cells.XLSX",
       [](const fs::path& f) { write_odf_spreadsheet(f, odf_number_table(63, 15'874), 2); },
       // Its sheets are read together, so the second one's cells pass the cap.
       {{"doc_read_units",
         err("Sheet 'T1' unreadable: the workbook holds more than 2,000,000 cells in the first 500 rows of its sheets")}}},
      {"an older Excel workbook of ten thousand and one sheets", "sheets.xls",
       [](const fs::path& f) {
         // The sheets get names and no records, so only their number, one past the cap, can be the
         // reason for the refusal.
         std::vector<testing::XlsSheet> sheets;
         for (int n = 1; n <= 10'001; ++n) sheets.push_back({fmt::format("S{}", n), ""});
         testing::write_ole2(f, testing::biff_workbook_stream(sheets));
       },
       {{"doc_read_units", err("Failed to open spreadsheet: the workbook holds more than 10,000 sheets")}}},
      {"an older Excel workbook of ten million and one empty shared strings", "strings.xls",
       [](const fs::path& f) {
         // One string past the cap. The only sheet has no cells, so nothing refers to the strings,
         // yet they are counted.
         testing::write_ole2(f, testing::biff_workbook_stream({{"S", ""}}, empty_strings_sst(10'000'001)));
       },
       {{"doc_read_units", err("Failed to open spreadsheet: the workbook holds more than 10,000,000 shared strings")}}},
      {"an older Excel workbook of two million number cells in 184 rows", "cells.xls",
       [](const fs::path& f) {
         std::string records;
         // 184 rows of 10,900 make 2,005,600 cells, while 183 would make 1,994,700 and stay under
         // the cap. A row fits in one record: six bytes a cell and six for its row and column
         // bounds come to 65,406 bytes.
         const std::vector<std::uint32_t> row(10'900, 0x00000002);  // RK 0, as integers are stored
         for (std::uint16_t r = 0; r < 184; ++r) records += testing::biff_mulrk(r, 0, row);
         testing::write_ole2(f, testing::biff_workbook_stream({{"S", records}}));
       },
       {{"doc_read_units",
         err("Sheet 'S' unreadable: the workbook holds more than 2,000,000 cells in the first 500 rows of its sheets")}}},
      {"an older Excel sheet whose text formulas join the cell above four times over, 16 rows deep", "joins.xls",
       [](const fs::path& f) { testing::write_ole2(f, testing::biff_workbook_stream({{"S", fourfold_text_formulas()}})); },
       {{"doc_read_units",
         err("Sheet 'S' unreadable: working out the workbook's text formulas takes more than 10,000,000 steps")}}},
      {"a plain workbook still reads under the same limit", "plain.xlsx",
       [](const fs::path& f) { testing::write_xlsx(f, {{"Plain", testing::xlsx_number_row(1, {"1", "2.5"})}}); },
       {{"doc_read_units", R"(ok {"doc_format":"xlsx","unit_kind":"sheet","total_units":1,"units":[{"n":1,"label":"Sheet: Plain","text":"1\t2.5","low_text":false}]})"}}},
  };
  expect_answers(cases);
}

// --- Word-processing files and decks ---

constexpr const char* kDocumentHead =
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
    R"(<w:p><w:r><w:t>x</w:t></w:r></w:p>)";
// Closes only what kDocumentHead opened. A case that opens more, such as a table row, has to put
// its own closing tags in front of this.
constexpr const char* kDocumentTail = "</w:body></w:document>";
// Leaves the text body open after one paragraph, "x", so a slide that is read without its extra
// pieces still has text to show. Cases that add pictures or charts close the body and the shape
// first and end the slide with their own tags instead of kSlideTail.
constexpr const char* kSlideHead =
    R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree><p:sp><p:txBody>)"
    R"(<a:p><a:r><a:t>x</a:t></a:r></a:p>)";
constexpr const char* kSlideTail = "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
// kDocumentHead declares only the w prefix, so an element that uses r:id has to bring this
// declaration along.
constexpr const char* kRelationshipsNamespace =
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
// Used on slides for the c prefix, and on the chart part, which is a document of its own and
// inherits nothing from the slide.
constexpr const char* kChartNamespace =
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// Two outcomes are told apart here. Too many paragraphs, cells, nested elements, prefixes, header
// references, slides or charts on a slide refuse the file, while too many pictures or chart
// categories still leave an "ok" answer with the text.
TEST(ZeltctlHostileReadersTest, WordFilesAndDecksOfEmptyPiecesAreRefusedOrReadWithoutThemWithinALimitedMemory) {
  // Shared because both commands word a refused Word file alike. For a refused slide they differ:
  // one starts with "IO error", the other with "Failed to read" and the slide's name.
  const std::string paragraphs = "Failed to read document.xml: entry word/document.xml holds more than 1,000,000 "
                                 "paragraphs, table rows and cells";
  const std::string nested =
      "Failed to read document.xml: entry word/document.xml holds more than 10,000 elements inside one another";
  const std::vector<Case> cases{
      {"ten slides of 250 MiB of blanks each, a few MB on disk", "blanks.pptx",
       [](const fs::path& f) {
         // Ten slides come to 2,500 MiB, more than twice the address space allowed, and even the
         // first is far above the 64 MiB of text that a document may hold.
         testing::write_one_run_deck(f, 10, 250 * kMiB);
         EXPECT_LT(fs::file_size(f), 16 * kMiB);
       },
       {{"doc_read_units", err("IO error: the document holds more than 64 MiB of text")},
        {"file_extract_text",
         err("Failed to read ppt/slides/slide1.xml: the document holds more than 64 MiB of text")}}},
      {"a plain deck", "deck.pptx",
       [](const fs::path& f) {
         testing::write_zip(f, {{"ppt/slides/slide1.xml", testing::slide_xml({"Plain words"})}});
       },
       {{"doc_read_units", R"(ok {"doc_format":"pptx","unit_kind":"slide","total_units":1,"units":[{"n":1,"label":"Slide 1","text":"Plain words","low_text":true}]})"},
        {"file_extract_text", R"(ok {"text":"--- Slide 1 ---\nPlain words\n","pages":1,"format":"pptx","images":[]})"}}},
      {"a word file of a million and one empty paragraphs", "paragraphs.docx",
       [](const fs::path& f) {
         // The repeated paragraphs alone are one past the cap; the "x" paragraph of the head comes
         // on top.
         testing::write_repeated_zip(f, {{"word/document.xml", kDocumentHead, "<w:p/>", 1'000'001, kDocumentTail}});
       },
       {{"doc_read_units", err(paragraphs)}, {"file_extract_text", err(paragraphs)}}},
      {"a word file whose table row has a million and one empty cells", "cells.docx",
       [](const fs::path& f) {
         // Cells share one cap with paragraphs and rows, which is why the expected sentence is the
         // same as for the paragraphs.
         testing::write_repeated_zip(
             f, {{"word/document.xml", std::string(kDocumentHead) + "<w:tbl><w:tr>", "<w:tc/>", 1'000'001,
                  std::string("</w:tr></w:tbl>") + kDocumentTail}});
       },
       {{"doc_read_units", err(paragraphs)}}},
      {"a word file of a hundred thousand and one pictures", "pictures.docx",
       [](const fs::path& f) {
         // The document part holds just its "x", and the excess sits in the relationships part.
         // The answer must therefore still carry the text, with no mention of the pictures.
         testing::write_repeated_zip(
             f, {{"word/document.xml", kDocumentHead, "", 0, kDocumentTail},
                 {"word/_rels/document.xml.rels", kRelationshipsHead,
                  R"(<Relationship Id="r{n}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/{n}.png"/>)",
                  100'001, "</Relationships>"}});
       },
       // The pictures are best effort: past the cap they are left out.
       {{"doc_read_units", R"(ok {"doc_format":"docx","unit_kind":"document","total_units":1,"units":[{"n":1,"label":"Document","text":"x\n","low_text":false}]})"}}},
      {"a word file of a million elements inside one another, never closed", "nested.docx",
       [](const fs::path& f) {
         testing::write_repeated_zip(f, {{"word/document.xml", kDocumentHead, "<w:sdt>", 1'000'000, kDocumentTail}});
       },
       // Refused at the 10,001st, long before the end that would not parse.
       {{"doc_read_units", err(nested)}, {"file_extract_text", err(nested)}}},
      {"a word file declaring a hundred thousand and one namespace prefixes", "namespaces.docx",
       [](const fs::path& f) {
         // {n} is part of the prefix, so each paragraph declares a new one, n0, n1 and so on, for
         // the same namespace. 100,001 paragraphs are far below the cap on paragraphs, so the
         // refusal can only come from the prefixes.
         testing::write_repeated_zip(
             f, {{"word/document.xml", kDocumentHead, R"(<w:p xmlns:n{n}="urn:n"/>)", 100'001, kDocumentTail}});
       },
       {{"doc_read_units", err("Failed to read document.xml: entry word/document.xml holds more than 100,000 "
                               "namespace prefixes")}}},
      {"a word file of a hundred thousand and one header references", "headers.docx",
       [](const fs::path& f) {
         testing::write_repeated_zip(
             f, {{"word/document.xml", std::string(kDocumentHead) + "<w:sectPr " + kRelationshipsNamespace + ">",
                  R"(<w:headerReference r:id="r{n}"/>)", 100'001, std::string("</w:sectPr>") + kDocumentTail}});
       },
       {{"doc_read_units", err("Failed to read document.xml: entry word/document.xml holds more than 100,000 "
                               "header and footer references")}}},
      {"a slide of a million and one empty paragraphs", "paragraphs.pptx",
       [](const fs::path& f) {
         testing::write_repeated_zip(f, {{"ppt/slides/slide1.xml", kSlideHead, "<a:p/>", 1'000'001, kSlideTail}});
       },
       {{"doc_read_units",
         err("IO error: entry ppt/slides/slide1.xml holds more than 1,000,000 paragraphs, table rows and cells")},
        {"file_extract_text", err("Failed to read ppt/slides/slide1.xml: entry ppt/slides/slide1.xml holds more than "
                                  "1,000,000 paragraphs, table rows and cells")}}},
      {"a deck of ten thousand and one empty slides", "slides.pptx",
       [](const fs::path& f) {
         // A repeated part multiplies text inside one entry, but here the entries themselves must
         // be many, so they are listed one by one. Slide numbers start at 1, as in the other
         // decks.
         std::vector<testing::ZipPart> slides;
         for (int n = 1; n <= 10'001; ++n) slides.push_back({fmt::format("ppt/slides/slide{}.xml", n), "<p:sld/>"});
         testing::write_zip(f, slides);
       },
       {{"doc_read_units", err("the deck holds more than 10,000 slides")},
        {"file_extract_text", err("the deck holds more than 10,000 slides")}}},
      {"a slide naming a hundred thousand and one pictures", "pictures.pptx",
       [](const fs::path& f) {
         // The text shape is closed before the pictures start, so "x" is read as usual. No
         // relationships part is written, and the answer is the plain text of the slide.
         testing::write_repeated_zip(f, {{"ppt/slides/slide1.xml", std::string(kSlideHead) + "</p:txBody></p:sp>",
                                          R"(<p:pic><p:blipFill><a:blip r:embed="r{n}"/></p:blipFill></p:pic>)",
                                          100'001, "</p:spTree></p:cSld></p:sld>"}});
       },
       {{"doc_read_units", R"(ok {"doc_format":"pptx","unit_kind":"slide","total_units":1,"units":[{"n":1,"label":"Slide 1","text":"x","low_text":true}]})"}}},
      {"a slide naming a hundred thousand and one charts", "charts.pptx",
       [](const fs::path& f) {
         // Unlike pictures, charts past the cap on one slide refuse the deck, so both commands
         // answer with an error.
         testing::write_repeated_zip(
             f, {{"ppt/slides/slide1.xml", std::string(kSlideHead) + "</p:txBody></p:sp><p:graphicFrame " + kChartNamespace + ">",
                  R"(<c:chart r:id="r{n}"/>)", 100'001, "</p:graphicFrame></p:spTree></p:cSld></p:sld>"}});
       },
       {{"doc_read_units",
         err("IO error: entry ppt/slides/slide1.xml holds more than 100,000 charts")},
        {"file_extract_text",
         err("Failed to read ppt/slides/slide1.xml: entry ppt/slides/slide1.xml holds more than 100,000 charts")}}},
      {"a chart of a hundred thousand and one categories", "categories.pptx",
       [](const fs::path& f) {
         // Three parts form a chain: the slide's chart has the id "rc", the relationships part
         // maps that id to a target, and the target, taken relative to ppt/slides, is
         // ppt/charts/chart1.xml. The id and both paths must agree, or the chart with its 100,001
         // categories is not reached.
         testing::write_repeated_zip(
             f, {{"ppt/slides/slide1.xml",
                  std::string(kSlideHead) + "</p:txBody></p:sp><p:graphicFrame " + kChartNamespace +
                      R"(><c:chart r:id="rc"/></p:graphicFrame></p:spTree></p:cSld></p:sld>)",
                  "", 0, ""},
                 {"ppt/slides/_rels/slide1.xml.rels", kRelationshipsHead,
                  R"(<Relationship Id="rc" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart" Target="../charts/chart1.xml"/>)",
                  1, "</Relationships>"},
                 {"ppt/charts/chart1.xml",
                  std::string("<c:chartSpace ") + kChartNamespace +
                      "><c:chart><c:plotArea><c:barChart><c:ser><c:cat><c:strRef><c:strCache>",
                  R"(<c:pt idx="{n}"><c:v>{n}</c:v></c:pt>)", 100'001,
                  "</c:strCache></c:strRef></c:cat></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>"}});
       },
       // Charts are best effort: past the cap the chart is left out.
       {{"doc_read_units", R"(ok {"doc_format":"pptx","unit_kind":"slide","total_units":1,"units":[{"n":1,"label":"Slide 1","text":"x","low_text":true}]})"}}},
  };
  expect_answers(cases);
}

// --- PDFs ---

// A PDF of these objects (1 is the catalog) with a classic cross-reference table.
std::string raw_pdf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is added, so it points at the object's number. The
    // first is 9, the length of the header line.
    offsets.push_back(out.size());
    out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = out.size();
  // The table has one entry more than there are objects, because number 0 is always the head of
  // the free list.
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  // Entries have a fixed length of 20 bytes, so the offset is padded to ten digits and the space
  // before the line break has to stay.
  for (const auto offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
  // The root is always object 1, so a caller must pass the catalog first. The number after
  // startxref is where the table begins, which is why it was noted before the table was added.
  out += fmt::format("trailer\n<</Size {}/Root 1 0 R>>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
  return out;
}

std::string repeated(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// The cap is on the pages read in one call, not on those a document has: the first file states a
// million pages, is refused as a whole and still answers for pages 2 and 3.
TEST(ZeltctlHostileReadersTest, PdfsOfManyPagesAreRefusedBeforeTheirPagesAreReadWithinALimitedMemory) {
  ZELT_REQUIRE_PDFIUM();
  const std::vector<Case> cases{
      {"a page tree naming one page a thousand times in each of a thousand nodes", "named.pdf",
       [](const fs::path& f) {
         // The strings become objects 1 to 4 in this order, and the references rely on it. Node 2
         // names node 3 a thousand times and node 3 names page 4 a thousand times, which gives
         // 1,000,000 pages from about 12,000 bytes of references.
         write_file_atomic(f, raw_pdf({"<</Type/Catalog/Pages 2 0 R>>",
                                       "<</Type/Pages/Kids[" + repeated("3 0 R ", 1000) + "]/Count 1000000>>",
                                       "<</Type/Pages/Parent 2 0 R/Kids[" + repeated("4 0 R ", 1000) + "]/Count 1000>>",
                                       "<</Type/Page/Parent 3 0 R/MediaBox[0 0 612 792]>>"}));
         EXPECT_LT(fs::file_size(f), 16 * 1024u);
       },
       {{"doc_read_units", err("Failed to load PDF: 1,000,000 pages at once are more than the 20,000 read in one call")},
        {"doc_read_units",
         R"(ok {"doc_format":"pdf","unit_kind":"page","total_units":1000000,"units":[{"n":2,"label":"Page 2","text":"","low_text":true,"image_refs":["page:2"]},{"n":3,"label":"Page 3","text":"","low_text":true,"image_refs":["page:3"]}]})",
         Json{{"unit_start", 2}, {"unit_end", 3}}},
        // The object model refuses a tree that names a node twice.
        {"file_extract_text",
         err("Failed to load PDF: named.pdf (object 4 0): Loop detected in /Pages structure (getAllPages)")}}},
      {"twenty thousand and one empty pages", "pages.pdf",
       [](const fs::path& f) {
         // The empty string holds the place of object 2, the page tree, whose list of pages is
         // known only after the loop. Without it the pages would be numbered one too low.
         std::vector<std::string> objects{"<</Type/Catalog/Pages 2 0 R>>", ""};
         std::string kids;
         for (int n = 0; n < 20'001; ++n) {
           // Objects 1 and 2 are taken, so the pages run from object 3 to object 20,003.
           kids += fmt::format("{} 0 R ", n + 3);
           objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>");
         }
         // Index 1 is object 2. The count is written out, so it has to change together with the
         // loop's bound.
         objects[1] = "<</Type/Pages/Kids[" + kids + "]/Count 20001>>";
         write_file_atomic(f, raw_pdf(objects));
       },
       {{"doc_read_units", err("Failed to load PDF: 20,001 pages at once are more than the 20,000 read in one call")},
        {"file_extract_text", err("Failed to load PDF: 20,001 pages at once are more than the 20,000 read in one call")}}},
  };
  expect_answers(cases);
}

}  // namespace
}  // namespace zelt
