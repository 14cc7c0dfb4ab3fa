#pragma once
// A document read into numbered units for the front end and its assistant:
// pages, slides, sheets, parts of a text, or one picture. Readers answer a
// whole `DocUnits` or one error, never some of the units.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::documents {

struct DocUnit {
  std::uint32_t n = 0;
  std::string label;
  std::string text;
  bool low_text = false;
  std::vector<std::string> image_refs;
};

struct DocUnits {
  std::string doc_format;
  std::string unit_kind;
  std::uint32_t total_units = 0;
  std::vector<DocUnit> units;
};

// Members in the record's order; a unit's `image_refs` only when it has some.
Json to_json(const DocUnit& unit);
Json to_json(const DocUnits& units);

}  // namespace zelt::documents
