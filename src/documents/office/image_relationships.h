#pragma once
// The pictures a part of an Office file uses, from its relationships part:
// relationship id and the picture's part name inside the archive.
#include <string>
#include <string_view>
#include <vector>

#include "documents/office/part_relationships.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

struct ImageRelationship {
  std::string id;
  std::string part_name;
};

// The image relationships of `rels_part`, targets resolved under `base`; an
// empty list when the part does not exist. Linked pictures ("External") and
// other relationship types are left out; an XML error ends the list quietly.
// Throws AppError Io when the part cannot be read.
std::vector<ImageRelationship> read_image_relationships(DocumentZip& zip, std::string_view rels_part,
                                                        std::string_view base);

// The image relationships among relationships read already.
std::vector<ImageRelationship> image_relationships_of(const PartRelationships& part);

}  // namespace zelt::documents
