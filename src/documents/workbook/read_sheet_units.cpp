/*
 * Opens a workbook of whichever kind, writes each sheet as the text of one unit and attaches the
 * media names to the first unit. Sheets are read in order and draw on one shared text budget, and
 * the first that fails ends the read with an AppError naming it.
 */
#include "documents/workbook/read_sheet_units.h"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "core/error.h"
#include "documents/office/distinct_names.h"
#include "documents/workbook/sheet_text.h"
#include "documents/workbook/workbook.h"
#include "documents/workbook/workbook_error.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

namespace {

constexpr std::string_view kMediaFolder = "xl/media/";

// Best effort: a file that is no zip archive (an .xls) has no media.
std::vector<std::string> workbook_media(const std::filesystem::path& file) {
  try {
    DocumentZip zip(file);
    DistinctNames names;
    for (const auto& name : zip.entry_names([](std::string_view n) { return n.starts_with(kMediaFolder); }))
      names.add(name);
    return names.take();
  } catch (const ZipArchiveError&) {
    return {};
  } catch (const AppError&) {
    return {};
  }
}

}  // namespace

DocUnits read_sheet_units(const std::filesystem::path& file) {
  std::unique_ptr<Workbook> book;
  try {
    book = open_workbook(file);
  } catch (const WorkbookError& e) {
    throw AppError::other(fmt::format("Failed to open spreadsheet: {}", e.what()));
  }

  DocUnits out{"xlsx", "sheet", 0, {}};
  // sheet_text() takes what it writes from this, so the cap holds for all sheets together: after a
  // sheet of 10 MiB the rest may write 54 MiB.
  std::size_t budget = kWorkbookTextCap;
  const auto& names = book->sheet_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string text;
    try {
      text = sheet_text(book->read_sheet(i, kSheetRowsWritten), budget);
    } catch (const WorkbookError& e) {
      throw AppError::other(fmt::format("Sheet '{}' unreadable: {}", names[i], e.what()));
    }
    // Units are numbered from 1, the loop from 0.
    out.units.push_back(
        DocUnit{static_cast<std::uint32_t>(i + 1), fmt::format("Sheet: {}", names[i]), std::move(text), false, {}});
  }
  out.total_units = static_cast<std::uint32_t>(out.units.size());
  // Without a sheet there is no unit to carry the pictures, and front() on an empty vector is
  // undefined.
  if (!out.units.empty()) out.units.front().image_refs = workbook_media(file);
  return out;
}

}  // namespace zelt::documents
