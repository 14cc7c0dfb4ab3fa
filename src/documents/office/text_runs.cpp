/*
 * Collects the text inside one kind of XML element, from a string or from an archive part, and
 * joins the pieces into one line of words. Both entry points reduce the wanted name to its local
 * part, the form the handler compares with.
 */
#include "documents/office/text_runs.h"

#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class RunHandler : public XmlHandler {
 public:
  explicit RunHandler(std::string_view wanted) : wanted_(wanted) {}

  void on_start(std::string_view name, const XmlAttributes&) override {
    if (name != wanted_) return;
    piece_.clear();
    taking_ = true;
  }
  void on_end(std::string_view name) override {
    if (name != wanted_ || !taking_) return;
    taking_ = false;
    // Joining waits for the end of the element, so text that arrives in several events stays one
    // piece, and "a", "" and "b" give "a b" without a double blank.
    if (piece_.empty()) return;
    if (!text_.empty()) text_ += ' ';
    text_ += piece_;
    piece_.clear();
  }
  void on_text(std::string_view text) override {
    if (taking_) piece_.append(text);
  }
  // The open piece counts too, so that one very long element weighs in before it ends.
  std::uint64_t kept_bytes() const override { return text_.size() + piece_.size(); }
  std::string take() { return std::move(text_); }

 private:
  std::string_view wanted_;
  std::string piece_;
  std::string text_;
  bool taking_ = false;
};

}  // namespace

std::string collect_text_runs(std::string_view xml, std::string_view qualified_name) {
  RunHandler handler(xml_local_name(qualified_name));
  read_xml(xml, handler);
  return handler.take();
}

PartTextRuns collect_part_text_runs(DocumentZip& zip, std::string_view part_name, std::string_view qualified_name) {
  RunHandler handler(xml_local_name(qualified_name));
  XmlEventReader reader(handler);
  PartTextRuns out{zip.read_xml_text(part_name, reader), {}};
  // After a failed read the text stays empty, whatever the handler had gathered by then.
  if (out.read.ok()) out.text = handler.take();
  return out;
}

}  // namespace zelt::documents
