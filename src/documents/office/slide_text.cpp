#include "documents/office/slide_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class SlideTextHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes&) override {
    if (name == "p" && !text_.empty()) text_ += '\n';
    if (name == "t") taking_ = true;
  }
  void on_end(std::string_view name) override {
    if (name == "t") taking_ = false;
  }
  void on_text(std::string_view text) override {
    if (taking_) text_.append(text);
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  bool taking_ = false;
};

class PictureIdHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "blip") return;
    for (const auto id : attributes.find_all("embed"))
      if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) ids_.emplace_back(id);
  }
  std::vector<std::string> take() { return std::move(ids_); }

 private:
  std::vector<std::string> ids_;
};

}  // namespace

std::string read_slide_xml(DocumentZip& zip, std::string_view part_name) {
  const ZipEntryRead part = zip.read_text(part_name);
  if (part.status == ZipEntryRead::Status::Missing)
    throw AppError::other(fmt::format("Missing {}: {}", part_name, part.error));
  if (!part.ok()) throw AppError::io(part.error);
  SlideTextHandler handler;
  if (const auto error = read_xml(part.bytes, handler))
    throw AppError::other(fmt::format("XML parse error in {}: {}", part_name, *error));
  return handler.take();
}

std::vector<std::string> slide_picture_ids(std::string_view xml) {
  PictureIdHandler handler;
  read_xml(xml, handler);
  return handler.take();
}

}  // namespace zelt::documents
