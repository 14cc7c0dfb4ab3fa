/*
 * Builds spreadsheet packages as XML text and hands them to write_zip as lists of named parts. In
 * an xlsx, the workbook, its relationships and the sheet parts refer to each other by ids and
 * paths derived from the sheet's position, so the three are built in step. Names, cell data and
 * strings go in unescaped, so the caller passes text that is already valid XML.
 */
#include "support/workbook_fixtures.h"

#include <fmt/format.h>

namespace zelt::testing {

void write_xlsx(const std::filesystem::path& file, const std::vector<XlsxSheet>& sheets,
                const std::vector<std::string>& shared_strings, const std::vector<ZipPart>& extra) {
  std::string workbook =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  std::string relationships =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  std::vector<ZipPart> parts;
  // The position gives the sheetId, the relationship id and the part name at once: the second
  // sheet is sheetId 2, rId2 and worksheets/sheet2.xml. A reader goes from the workbook's r:id
  // through the relationship to the part, so a mismatch would lose the sheet.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    workbook += fmt::format(R"(<sheet name="{}" sheetId="{}" r:id="rId{}"/>)", sheets[i].name, i + 1, i + 1);
    relationships += fmt::format(
        R"(<Relationship Id="rId{}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet{}.xml"/>)",
        i + 1, i + 1);
    parts.push_back({fmt::format("xl/worksheets/sheet{}.xml", i + 1),
                     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                         sheets[i].sheet_data + "</sheetData></worksheet>"});
  }
  workbook += "</sheets></workbook>";
  // Takes the first id after the sheets, rId3 for two sheets, so that it collides with none of
  // them.
  relationships += fmt::format(
      R"(<Relationship Id="rId{}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)",
      sheets.size() + 1);
  relationships += "</Relationships>";
  std::string strings = fmt::format(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="{}" uniqueCount="{}">)",
      shared_strings.size(), shared_strings.size());
  for (const auto& s : shared_strings) strings += "<si>" + s + "</si>";
  strings += "</sst>";

  std::vector<ZipPart> all{{"xl/workbook.xml", workbook},
                           {"xl/_rels/workbook.xml.rels", relationships},
                           {"xl/sharedStrings.xml", strings}};
  for (auto& p : parts) all.push_back(std::move(p));
  for (const auto& p : extra) all.push_back(p);
  write_zip(file, all);
}

// Row 3 with "1.5" and "2" gives A3 = 1.5 and B3 = 2. The column is a single letter counted from
// A, so a row holds at most 26 numbers.
std::string xlsx_number_row(int row, const std::vector<std::string>& numbers) {
  std::string out = fmt::format(R"(<row r="{}">)", row);
  for (std::size_t c = 0; c < numbers.size(); ++c)
    out += fmt::format(R"(<c r="{}{}"><v>{}</v></c>)", static_cast<char>('A' + c), row, numbers[c]);
  return out + "</row>";
}

void write_ods(const std::filesystem::path& file, const std::vector<OdsTable>& tables) {
  std::string content =
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
      R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
      R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
      R"(xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" office:version="1.3">)"
      R"(<office:body><office:spreadsheet>)";
  for (const auto& t : tables) content += fmt::format(R"(<table:table table:name="{}">{}</table:table>)", t.name, t.rows);
  content += "</office:spreadsheet></office:body></office:document-content>";
  // The mimetype is listed ahead of the content because OpenDocument expects it as the first entry
  // of the package.
  write_zip(file, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

}  // namespace zelt::testing
