#include "documents/office/slide_text.h"


#include <fmt/format.h>

#include "core/error.h"
#include "documents/office/distinct_names.h"
#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class SlideTextHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes&) override {
    // An empty paragraph still starts a line.
    if (name == "p" && paragraphs_.add() && !text_.empty()) text_ += '\n';
    if (name == "t") taking_ = true;
  }
  void on_end(std::string_view name) override {
    if (name == "t") taking_ = false;
  }
  void on_text(std::string_view text) override {
    if (taking_) text_.append(text);
  }
  std::uint64_t kept_bytes() const override { return text_.size(); }
  const KeptCount* passed_count() const override { return paragraphs_.passed() ? &paragraphs_ : nullptr; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  bool taking_ = false;
  KeptCount paragraphs_{kMostParagraphs, "paragraphs"};
};

class PictureIdHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "blip") return;
    for (const auto id : attributes.find_all("embed")) {
      if (ids_.contains(id) || !count_.add()) continue;
      ids_.add(id);
      // Kept twice: in order and for the look-up.
      kept_ += 2 * id.size();
    }
  }
  std::uint64_t kept_bytes() const override { return kept_; }
  bool takes_text() const override { return false; }
  const KeptCount* passed_count() const override { return count_.passed() ? &count_ : nullptr; }
  std::vector<std::string> take() { return ids_.take(); }

 private:
  DistinctNames ids_;
  std::uint64_t kept_ = 0;
  KeptCount count_{kMostRelationships, "pictures"};
};

}  // namespace

std::string read_slide_xml(DocumentZip& zip, std::string_view part_name) {
  SlideTextHandler handler;
  XmlEventReader reader(handler);
  const ZipEntryRead part = zip.read_xml_text(part_name, reader);
  if (part.status == ZipEntryRead::Status::Missing)
    throw AppError::other(fmt::format("Missing {}: {}", part_name, part.error));
  if (!part.ok()) throw AppError::io(part.error);
  if (!reader.error().empty())
    throw AppError::other(fmt::format("XML parse error in {}: {}", part_name, reader.error()));
  return handler.take();
}

std::vector<std::string> slide_picture_ids(DocumentZip& zip, std::string_view part_name) {
  PictureIdHandler handler;
  XmlEventReader reader(handler);
  if (!zip.read_xml_text(part_name, reader).ok()) return {};
  return handler.take();
}

}  // namespace zelt::documents
