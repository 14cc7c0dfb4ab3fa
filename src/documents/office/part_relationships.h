#pragma once
// The relationships part of an Office file's part ("_rels/{name}.rels"): what
// each relationship id names inside the archive (its pictures, a slide's
// notes), with how far the part could be read, so that a reader can tell a
// part that says "none" from one it could not read.
#include <string>
#include <string_view>
#include <vector>

#include "documents/zip/document_zip.h"

namespace zelt::documents {

struct PartRelationship {
  std::string id;
  std::string type;
  std::string part_name;
};

struct PartRelationships {
  // Missing, Read, or not read (Failed, NotUtf8; `error` says why).
  ZipEntryRead::Status status = ZipEntryRead::Status::Missing;
  std::string error;
  // Read to its end without an XML error.
  bool whole = false;
  // The relationships with an id and a target inside the archive (not
  // "External"), targets resolved under `base`, in the part's order; up to
  // an XML error, those before it.
  std::vector<PartRelationship> relationships;
  bool read() const { return status == ZipEntryRead::Status::Read; }
};

PartRelationships read_part_relationships(DocumentZip& zip, std::string_view rels_part, std::string_view base);

}  // namespace zelt::documents
