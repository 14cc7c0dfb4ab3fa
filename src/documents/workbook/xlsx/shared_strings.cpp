/*
 * Streams the shared string part through an XML handler that turns each si item into one table
 * entry. The markup inside an item goes to a RichTextCollector, and the item's end tag moves the
 * joined text into the table. The handler also reports its size and count, which lets the reader
 * stop early.
 */
#include "documents/workbook/xlsx/shared_strings.h"

#include <fmt/format.h>

#include "documents/workbook/workbook_error.h"
#include "documents/workbook/xlsx/rich_text.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class SharedStringHandler : public XmlHandler {
 public:
  explicit SharedStringHandler(SharedStringTable& out) : out_(out) {}
  void on_start(std::string_view name, const XmlAttributes&) override {
    if (name == "si") {
      in_item_ = true;
      return;
    }
    if (in_item_) item_.on_start(name);
  }
  void on_end(std::string_view name) override {
    if (name == "si" && in_item_) {
      // An item without text is added too: cells name strings by position, so leaving one out
      // would shift the later indexes.
      out_.add(item_.take());
      in_item_ = false;
      return;
    }
    if (in_item_) item_.on_end(name);
  }
  void on_text(std::string_view text) override {
    if (in_item_) item_.on_text(text);
  }
  std::uint64_t kept_bytes() const override { return out_.text_bytes() + item_.size(); }
  // Non-null once the count is passed, at which XmlEventReader stops parsing.
  const KeptCount* passed_count() const override { return out_.count().passed() ? &out_.count() : nullptr; }

 private:
  SharedStringTable& out_;
  RichTextCollector item_;
  bool in_item_ = false;
};

}  // namespace

SharedStringTable read_shared_strings(DocumentZip& zip, std::string_view part) {
  SharedStringTable strings;
  SharedStringHandler handler(strings);
  // Blank text is kept, or the runs 'a', ' ' and 'b' would join to 'ab'.
  XmlEventReader reader(handler, BlankText::Keep);
  const ZipEntryRead read = zip.read_xml(part, reader);
  if (read.status == ZipEntryRead::Status::Missing) return {};
  if (!read.ok()) throw WorkbookError(fmt::format("{} cannot be read: {}", part, read.error));
  if (!reader.error().empty()) throw WorkbookError(fmt::format("XML parse error in {}: {}", part, reader.error()));
  return strings;
}

}  // namespace zelt::documents
