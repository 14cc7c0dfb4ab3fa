#pragma once
// Workbooks for the sheet reader tests, written with libzip: Office Open XML
// workbooks from the insides of their sheets' sheetData, and OpenDocument
// spreadsheets from the insides of their tables.
#include <filesystem>
#include <string>
#include <vector>

#include "support/office_fixtures.h"

namespace zelt::testing {

struct XlsxSheet {
  std::string name;
  std::string sheet_data;  // the XML inside <sheetData>
};

// xl/workbook.xml with the sheets in this order, its relationships, one part
// per sheet (xl/worksheets/sheet{n}.xml), xl/sharedStrings.xml with these
// strings (each already XML), then the `extra` parts (pictures, say).
void write_xlsx(const std::filesystem::path& file, const std::vector<XlsxSheet>& sheets,
                const std::vector<std::string>& shared_strings = {}, const std::vector<ZipPart>& extra = {});

// Row `row` (1-based) of number cells A, B, C… holding these values as written.
std::string xlsx_number_row(int row, const std::vector<std::string>& numbers);

struct OdsTable {
  std::string name;
  std::string rows;  // the XML inside <table:table>
};

// content.xml with these tables inside office:spreadsheet, and the mimetype.
void write_ods(const std::filesystem::path& file, const std::vector<OdsTable>& tables);

}  // namespace zelt::testing
