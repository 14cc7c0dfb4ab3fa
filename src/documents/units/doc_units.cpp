/*
 * Turns unit records into JSON, the document's overload calling the unit's for each list entry.
 */
#include "documents/units/doc_units.h"

namespace zelt::documents {

Json to_json(const DocUnit& unit) {
  Json out = Json::object();
  out["n"] = unit.n;
  out["label"] = unit.label;
  out["text"] = unit.text;
  out["low_text"] = unit.low_text;
  if (!unit.image_refs.empty()) out["image_refs"] = unit.image_refs;
  return out;
}

Json to_json(const DocUnits& units) {
  Json list = Json::array();
  for (const auto& unit : units.units) list.push_back(to_json(unit));
  Json out = Json::object();
  out["doc_format"] = units.doc_format;
  out["unit_kind"] = units.unit_kind;
  // Copied from the record, not counted from the list, so whoever fills the record must set it.
  out["total_units"] = units.total_units;
  out["units"] = std::move(list);
  return out;
}

}  // namespace zelt::documents
