/*
 * Opens an Office Open XML package and ties three parts together: the sheet list, the
 * relationships that map ids to part names, and the shared strings. The constructor reads them in
 * that order, since the relationships may name the shared strings part. What remains is a list of
 * names and a list of parts under one index, which read_sheet uses to stream a worksheet when
 * asked. The two small handlers read attributes alone and report their sizes and counts, so the
 * XML reader can stop on a part that is too large.
 */
#include "documents/workbook/xlsx/xlsx_workbook.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "documents/office/part_names.h"
#include "documents/units/kept_count.h"
#include "documents/workbook/workbook_error.h"
#include "documents/workbook/xlsx/shared_strings.h"
#include "documents/workbook/xlsx/worksheet_cells.h"
#include "documents/xml/xml_events.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kRelationshipsPart = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kSharedStringsPart = "xl/sharedStrings.xml";
constexpr std::string_view kBase = "xl";

struct SheetEntry {
  std::string name;
  std::string relationship_id;
};

class SheetListHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "sheets") in_sheets_ = true;
    // count_.add() comes last, so elements that are no listed sheet are not counted.
    if (name != "sheet" || !in_sheets_ || !count_.add()) return;
    // Attributes match by local name: 'id' finds r:id but not sheetId. A missing one becomes an
    // empty string, so the sheet still keeps its place in the order.
    sheets.push_back(SheetEntry{std::string(attributes.find("name").value_or("")),
                                std::string(attributes.find("id").value_or(""))});
    kept_ += sheets.back().name.size() + sheets.back().relationship_id.size();
  }
  void on_end(std::string_view name) override {
    if (name == "sheets") in_sheets_ = false;
  }
  std::uint64_t kept_bytes() const override { return kept_; }
  bool takes_text() const override { return false; }
  const KeptCount* passed_count() const override { return count_.passed() ? &count_ : nullptr; }
  std::vector<SheetEntry> sheets;

 private:
  bool in_sheets_ = false;
  std::uint64_t kept_ = 0;
  KeptCount count_{kMostSheets, "sheets"};
};

struct WorkbookParts {
  std::map<std::string, std::string, std::less<>> by_id;  // relationship id → part name
  // Stands unless a relationship names another part.
  std::string shared_strings{kSharedStringsPart};
};

class RelationshipsHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "Relationship") return;
    const auto id = attributes.find("Id");
    const auto target = attributes.find("Target");
    const auto mode = attributes.find("TargetMode");
    // An external target lies outside the package, so it can name no part.
    if (!id || !target || (mode && *mode == "External")) return;
    if (!count_.add()) return;
    const std::string part = resolve_part_target(kBase, *target);
    // The end of the type is enough: the transitional and strict forms of the standard differ in
    // what comes before it.
    if (attributes.find("Type").value_or("").ends_with("/sharedStrings")) parts.shared_strings = part;
    // The first relationship with an id wins; a repeated one adds no bytes, as emplace leaves the
    // map unchanged.
    if (parts.by_id.emplace(std::string(*id), part).second) kept_ += id->size() + part.size();
  }
  std::uint64_t kept_bytes() const override { return kept_; }
  bool takes_text() const override { return false; }
  const KeptCount* passed_count() const override { return count_.passed() ? &count_ : nullptr; }
  WorkbookParts parts;

 private:
  std::uint64_t kept_ = 0;
  KeptCount count_{kMostRelationships, "relationships"};
};

enum class Presence { Required, Optional };

// Optional forgives a missing part alone; one that is present but unreadable or malformed throws
// either way.
void read_xml_part(DocumentZip& zip, std::string_view part, XmlHandler& handler, Presence presence) {
  XmlEventReader reader(handler);
  const ZipEntryRead read = zip.read_xml_text(part, reader);
  if (read.status == ZipEntryRead::Status::Missing) {
    if (presence == Presence::Optional) return;
    throw WorkbookError(fmt::format("Missing {}: {}", part, read.error));
  }
  if (!read.ok()) throw WorkbookError(fmt::format("{} cannot be read: {}", part, read.error));
  if (!reader.error().empty()) throw WorkbookError(fmt::format("XML parse error in {}: {}", part, reader.error()));
}

class XlsxWorkbook : public Workbook {
 public:
  explicit XlsxWorkbook(const std::filesystem::path& file) : zip_(open_zip(file)) {
    SheetListHandler sheet_list;
    read_xml_part(*zip_, kWorkbookPart, sheet_list, Presence::Required);
    RelationshipsHandler relationships;
    // Without relationships the sheets have no parts; each then fails alone.
    read_xml_part(*zip_, kRelationshipsPart, relationships, Presence::Optional);
    for (auto& sheet : sheet_list.sheets) {
      names_.push_back(std::move(sheet.name));
      const auto found = relationships.parts.by_id.find(sheet.relationship_id);
      // A nullopt keeps names_ and parts_ at the same length, so opening succeeds and read_sheet
      // reports the sheet without a part.
      parts_.push_back(found == relationships.parts.by_id.end() ? std::nullopt : std::optional(found->second));
    }
    // A workbook without this part gets an empty table, and a cell that names a shared string then
    // fails in read_worksheet_cells.
    shared_strings_ = read_shared_strings(*zip_, relationships.parts.shared_strings);
  }

  const std::vector<std::string>& sheet_names() const override { return names_; }

  SheetCells read_sheet(std::size_t index, std::uint64_t kept_rows) override {
    const auto& part = parts_.at(index);
    if (!part) throw WorkbookError("the workbook's relationships name no part for it");
    return read_worksheet_cells(*zip_, *part, shared_strings_, kept_rows, kept_cells(kept_rows));
  }

 private:
  // Static, as it runs while zip_ is being initialised. Failures to open the archive become
  // WorkbookError, the type open_xlsx_workbook promises.
  static std::unique_ptr<DocumentZip> open_zip(const std::filesystem::path& file) {
    try {
      return std::make_unique<DocumentZip>(file);
    } catch (const ZipArchiveError& e) {
      throw WorkbookError(e.what());
    } catch (const AppError& e) {
      throw WorkbookError(e.what());
    }
  }

  // Kept open for the workbook's life, because read_sheet reads worksheet parts from it on demand.
  std::unique_ptr<DocumentZip> zip_;
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> parts_;
  SharedStringTable shared_strings_;
};

}  // namespace

std::unique_ptr<Workbook> open_xlsx_workbook(const std::filesystem::path& file) {
  return std::make_unique<XlsxWorkbook>(file);
}

}  // namespace zelt::documents
