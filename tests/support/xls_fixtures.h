#pragma once
// Older Excel workbooks for the reader tests: BIFF8 records built by hand
// and put into an OLE2 compound file with libgsf, so a test can hold the
// exact record that matters (a MULRK, a formula's STRING, a cut record).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::testing {

std::string biff_record(std::uint16_t type, std::string_view data);
std::string biff_number(std::uint16_t row, std::uint16_t column, double value);
std::string biff_rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk);
std::string biff_mulrk(std::uint16_t row, std::uint16_t first_column, const std::vector<std::uint32_t>& rks);
std::string biff_label_sst(std::uint16_t row, std::uint16_t column, std::uint32_t index);
// A LABEL with its text stored one byte per character (Latin-1).
std::string biff_label(std::uint16_t row, std::uint16_t column, std::string_view latin1);
std::string biff_boolerr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool is_error);
// A FORMULA whose cached result is these eight bytes.
std::string biff_formula(std::uint16_t row, std::uint16_t column, std::string_view result);
std::string biff_formula_number(std::uint16_t row, std::uint16_t column, double value);
// The record after a text formula; its characters one byte each.
std::string biff_string(std::string_view latin1);

struct XlsSheet {
  std::string name;
  std::string records;  // between the sheet's BOF and EOF
};

// A Workbook stream: the globals (BOF, one BOUNDSHEET8 per sheet, `globals`
// such as an SST, EOF) and then each sheet's BOF, records and EOF.
std::string biff_workbook_stream(const std::vector<XlsSheet>& sheets, std::string_view globals = {},
                                 std::uint16_t version = 0x0600);
// An SST record of these strings, characters one byte each, in one record.
std::string biff_sst(const std::vector<std::string>& latin1);

// The stream inside an OLE2 compound file.
void write_ole2(const std::filesystem::path& file, std::string_view stream, std::string_view stream_name = "Workbook");

}  // namespace zelt::testing
