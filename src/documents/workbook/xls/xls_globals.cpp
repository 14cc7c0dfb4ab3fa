/*
 * Makes one pass over the records at the start of the stream, collecting sheet entries and shared
 * strings until the globals' EOF record. The opening BOF is checked first, because the field
 * layouts read afterwards hold for BIFF8 only. Both record kinds are read through ContinuedBytes,
 * but only the string table draws further records from the reader.
 */
#include "documents/workbook/xls/xls_globals.h"

#include <algorithm>

#include <fmt/format.h>

#include "documents/units/kept_count.h"
#include "documents/workbook/workbook_error.h"
#include "documents/workbook/xls/biff_records.h"
#include "documents/workbook/xls/biff_strings.h"

namespace zelt::documents {

namespace {

// BOUNDSHEET8's kind of a Visual Basic module, which is no sheet a user sees.
constexpr std::uint8_t kModuleSheet = 0x06;

// Takes the CONTINUE records from the caller's reader, so the caller's loop goes on with the
// record after them.
void read_shared_strings(const BiffRecord& sst, BiffReader& reader, XlsGlobals& out) {
  std::vector<std::string_view> pieces{sst.data};
  for (auto piece : reader.continuations()) pieces.push_back(piece);
  ContinuedBytes bytes(std::move(pieces), "shared string table");
  std::uint32_t announced = 0;
  bool full = false;
  try {
    bytes.skip(4);  // the count of uses
    announced = bytes.u32();
    while (!full && out.shared_strings.size() < announced) full = !out.shared_strings.add(bytes.rich_extended_string());
  } catch (const WorkbookError&) {
    // Running out of bytes is not fatal here: the strings already added keep their indexes, and
    // cells that name them still resolve. If the counts themselves are cut off, announced is still
    // 0.
    out.shared_strings_cut =
        fmt::format("the shared string table ends after {} of its {} strings", out.shared_strings.size(), announced);
  }
  // Thrown outside the try block, since the catch above would otherwise turn passing the limit
  // into a mere cut table.
  if (full) throw WorkbookError(fmt::format("the workbook holds {}", out.shared_strings.count().over_text()));
}

}  // namespace

XlsGlobals read_xls_globals(std::string_view stream) {
  BiffReader reader(stream, 0);
  const auto bof = reader.next();
  if (!bof || bof->type != biff::kBof || bof->data.size() < 4)
    throw WorkbookError("the Workbook stream does not begin with a BOF record");
  const std::uint16_t version = read_u16(bof->data, 0);
  if (version != biff::kBiff8)
    throw WorkbookError(fmt::format("BIFF version {:#06x} is older than Excel 97 (BIFF8) and is not read", version));
  if (read_u16(bof->data, 2) != biff::kGlobals) throw WorkbookError("the Workbook stream does not begin with its globals");

  XlsGlobals out;
  KeptCount sheets(kMostSheets, "sheets");
  while (const auto record = reader.next()) {
    // Ends the globals; the sheets' own records are reached later through the offsets gathered
    // here.
    if (record->type == biff::kEof) break;
    if (record->type == biff::kFilePass) throw WorkbookError("the workbook is encrypted");
    if (record->type == biff::kBoundSheet) {
      // Eight bytes reach through the name's count and flags, so the reads at 0 and 5 and the
      // substr at 6 stay inside the data.
      if (record->data.size() < 8) throw WorkbookError(fmt::format("truncated BOUNDSHEET8 record at offset {}", record->offset));
      // Skipped before counting, so modules neither use up the sheet limit nor take a place in the
      // sheet order.
      if (static_cast<std::uint8_t>(record->data[5]) == kModuleSheet) continue;
      if (!sheets.add()) throw WorkbookError(fmt::format("the workbook holds {}", sheets.over_text()));
      ContinuedBytes name({record->data.substr(6)}, fmt::format("BOUNDSHEET8 record at offset {}", record->offset));
      out.sheets.push_back(XlsSheetEntry{name.short_unicode_string(), read_u32(record->data, 0)});
    } else if (record->type == biff::kSst) {
      read_shared_strings(*record, reader, out);
    }
  }
  return out;
}

}  // namespace zelt::documents
