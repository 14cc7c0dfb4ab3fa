#include "documents/office/image_relationships.h"

#include "core/error.h"
#include "documents/office/part_names.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class RelationshipHandler : public XmlHandler {
 public:
  RelationshipHandler(std::string_view base, std::vector<ImageRelationship>& out) : base_(base), out_(out) {}

  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "Relationship") return;
    const auto id = attributes.find("Id");
    const auto type = attributes.find("Type");
    const auto target = attributes.find("Target");
    const auto mode = attributes.find("TargetMode");
    if (!id || !target || !type || !type->ends_with("/image")) return;
    if (mode && *mode == "External") return;
    out_.push_back({std::string(*id), resolve_part_target(base_, *target)});
  }

 private:
  std::string_view base_;
  std::vector<ImageRelationship>& out_;
};

}  // namespace

std::vector<ImageRelationship> read_image_relationships(DocumentZip& zip, std::string_view rels_part,
                                                        std::string_view base) {
  const ZipEntryRead part = zip.read_text(rels_part);
  if (part.status == ZipEntryRead::Status::Missing) return {};
  if (!part.ok()) throw AppError::io(part.error);
  std::vector<ImageRelationship> out;
  RelationshipHandler handler(base, out);
  read_xml(part.bytes, handler);
  return out;
}

}  // namespace zelt::documents
