/*
 * Streams a relationships part through an XML handler that turns each usable Relationship element
 * into an entry of the result's own list. The status of the zip read and the parser's error are
 * judged apart, so a caller can tell a list that broke off from a whole one.
 */
#include "documents/office/part_relationships.h"

#include "documents/office/part_names.h"
#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class RelationshipHandler : public XmlHandler {
 public:
  RelationshipHandler(std::string_view base, std::vector<PartRelationship>& out) : base_(base), out_(out) {}

  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "Relationship") return;
    const auto id = attributes.find("Id");
    const auto type = attributes.find("Type");
    const auto target = attributes.find("Target");
    const auto mode = attributes.find("TargetMode");
    if (!id || !target) return;
    if (mode && *mode == "External") return;
    // Counted after the checks above, so external or incomplete relationships use up none of the
    // cap.
    if (!count_.add()) return;
    out_.push_back({std::string(*id), std::string(type.value_or("")), resolve_part_target(base_, *target)});
    kept_ += out_.back().id.size() + out_.back().type.size() + out_.back().part_name.size();
  }
  std::uint64_t kept_bytes() const override { return kept_; }
  bool takes_text() const override { return false; }
  const KeptCount* passed_count() const override { return count_.passed() ? &count_ : nullptr; }

 private:
  std::string_view base_;
  std::vector<PartRelationship>& out_;
  std::uint64_t kept_ = 0;
  KeptCount count_{kMostRelationships, "relationships"};
};

}  // namespace

PartRelationships read_part_relationships(DocumentZip& zip, std::string_view rels_part, std::string_view base) {
  PartRelationships out;
  // The handler writes into out.relationships by reference, so out has to stay in place until the
  // read has ended.
  RelationshipHandler handler(base, out.relationships);
  XmlEventReader reader(handler);
  ZipEntryRead part = zip.read_xml_text(rels_part, reader);
  out.status = part.status;
  out.error = std::move(part.error);
  // A part can be read well and still break off in its XML, so both are asked. The entries before
  // such a break stay, while a failed read drops them all.
  out.whole = part.ok() && reader.error().empty();
  if (!part.ok()) out.relationships.clear();
  return out;
}

}  // namespace zelt::documents
