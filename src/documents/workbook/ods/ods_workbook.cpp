/*
 * Serves an .ods file as a Workbook in two passes over content.xml: the constructor reads the
 * names, and the first read_sheet() reads the cells of every sheet and keeps them. Later calls are
 * answered from that result as long as they ask for the same number of kept rows.
 */
#include "documents/workbook/ods/ods_workbook.h"

#include <optional>

#include "core/error.h"
#include "documents/workbook/ods/ods_content.h"
#include "documents/workbook/workbook_error.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

namespace {

class OdsWorkbook : public Workbook {
 public:
  explicit OdsWorkbook(const std::filesystem::path& file) : file_(file) {
    // The names are read at once, the cells when the first sheet is asked
    // for: all sheets live in one part, read once for all of them.
    DocumentZip zip = open_zip();
    for (auto& sheet : read_ods_content(zip, false, 0)) names_.push_back(std::move(sheet.name));
  }

  const std::vector<std::string>& sheet_names() const override { return names_; }

  SheetCells read_sheet(std::size_t index, std::uint64_t kept_rows) override {
    if (!read_ || kept_rows != kept_rows_) {
      DocumentZip zip = open_zip();
      read_ = read_ods_content(zip, true, kept_rows, kept_cells(kept_rows));
      // Set only after the read succeeded, so that a throw leaves the earlier result paired with
      // its own row count.
      kept_rows_ = kept_rows;
    }
    // The file is opened anew for the cells, so it may by now hold fewer sheets than were named.
    if (index >= read_->size()) throw WorkbookError("content.xml changed while it was read");
    auto& sheet = (*read_)[index];
    if (sheet.failure) throw WorkbookError(*sheet.failure);
    // Returns a copy, so the same sheet can be asked for again.
    return sheet.cells;
  }

 private:
  // Callers catch WorkbookError for a book that cannot be opened, so both kinds of archive error
  // are turned into it.
  DocumentZip open_zip() const {
    try {
      return DocumentZip(file_);
    } catch (const ZipArchiveError& e) {
      throw WorkbookError(e.what());
    } catch (const AppError& e) {
      throw WorkbookError(e.what());
    }
  }

  std::filesystem::path file_;
  std::vector<std::string> names_;
  std::optional<std::vector<OdsSheet>> read_;
  std::uint64_t kept_rows_ = 0;
};

}  // namespace

std::unique_ptr<Workbook> open_ods_workbook(const std::filesystem::path& file) {
  return std::make_unique<OdsWorkbook>(file);
}

}  // namespace zelt::documents
