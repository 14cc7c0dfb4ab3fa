/*
 * Narrows a part's relationships to its pictures, either from a list read earlier or by reading
 * the relationships part first and passing the result through the same filter.
 */
#include "documents/office/image_relationships.h"

#include "core/error.h"
#include "documents/office/part_relationships.h"

namespace zelt::documents {

std::vector<ImageRelationship> image_relationships_of(const PartRelationships& part) {
  std::vector<ImageRelationship> out;
  for (const auto& r : part.relationships)
    if (r.type.ends_with("/image")) out.push_back({r.id, r.part_name});
  return out;
}

std::vector<ImageRelationship> read_image_relationships(DocumentZip& zip, std::string_view rels_part,
                                                        std::string_view base) {
  const PartRelationships part = read_part_relationships(zip, rels_part, base);
  // Tested before the failure check, since read() is false for a missing part too and would turn
  // it into an error.
  if (part.status == ZipEntryRead::Status::Missing) return {};
  if (!part.read()) throw AppError::io(part.error);
  return image_relationships_of(part);
}

}  // namespace zelt::documents
