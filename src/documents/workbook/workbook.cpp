/*
 * Picks the reader for a workbook file by its extension, or tries the kinds one after another when
 * the extension is not known. With a known extension the reader's own error reaches the caller and
 * no other kind is tried.
 */
#include "documents/workbook/workbook.h"

#include <array>

#include "core/error.h"
#include "documents/workbook/ods/ods_workbook.h"
#include "documents/workbook/workbook_error.h"
#include "documents/workbook/xls/xls_workbook.h"
#include "documents/workbook/xlsx/xlsx_workbook.h"

namespace zelt::documents {

namespace {

struct NamedKind {
  std::string_view extension;
  WorkbookKind kind;
};

constexpr std::array kExtensions{
    NamedKind{"xls", WorkbookKind::Xls},   NamedKind{"xla", WorkbookKind::Xls},   NamedKind{"xlsx", WorkbookKind::Xlsx},
    NamedKind{"xlsm", WorkbookKind::Xlsx}, NamedKind{"xlam", WorkbookKind::Xlsx}, NamedKind{"xlsb", WorkbookKind::Xlsb},
    NamedKind{"ods", WorkbookKind::Ods},
};

// Xlsb always throws in open_kind(), so in this round it merely passes the turn on to Ods.
constexpr std::array kTriedInTurn{WorkbookKind::Xls, WorkbookKind::Xlsx, WorkbookKind::Xlsb, WorkbookKind::Ods};

std::unique_ptr<Workbook> open_kind(WorkbookKind kind, const std::filesystem::path& file) {
  switch (kind) {
    case WorkbookKind::Xls: return open_xls_workbook(file);
    case WorkbookKind::Xlsx: return open_xlsx_workbook(file);
    case WorkbookKind::Xlsb: throw WorkbookError("the Excel binary workbook format (.xlsb) is not read");
    case WorkbookKind::Ods: return open_ods_workbook(file);
  }
  // Reached only by a value that is none of the kinds above.
  throw WorkbookError("Cannot detect file format");
}

}  // namespace

std::optional<WorkbookKind> workbook_kind(std::string_view extension) {
  // Compared byte for byte, so "XLSX" matches nothing here and open_workbook() goes on to try each
  // kind.
  for (const auto& named : kExtensions)
    if (named.extension == extension) return named.kind;
  return std::nullopt;
}

std::unique_ptr<Workbook> open_workbook(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  // Only what follows the last dot counts: "a.b.xls" gives "xls", and a name without a dot gives
  // an empty extension, which matches no kind.
  const auto dot = name.rfind('.');
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
  if (const auto kind = workbook_kind(extension)) return open_kind(*kind, file);
  for (const auto kind : kTriedInTurn) {
    try {
      return open_kind(kind, file);
    } catch (const WorkbookError&) {
      // The next kind may open it.
    } catch (const AppError&) {
    }
  }
  throw WorkbookError("Cannot detect file format");
}

}  // namespace zelt::documents
