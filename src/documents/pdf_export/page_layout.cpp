/*
 * Turns the measuring script's JSON into a Layout, refusing the whole text over a single wrong
 * value.
 */
#include "documents/pdf_export/page_layout.h"

#include "core/json.h"

namespace zelt::pdf_export {

std::optional<Layout> parse_layout(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value, which the object test below
  // turns away.
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto h = j.find("h");
  auto b = j.find("b");
  if (h == j.end() || b == j.end() || !h->is_number() || !b->is_array()) return std::nullopt;
  Layout layout;
  layout.h = h->get<double>();
  for (const auto& bottom : *b) {
    if (!bottom.is_number()) return std::nullopt;
    layout.b.push_back(bottom.get<double>());
  }
  return layout;
}

}  // namespace zelt::pdf_export
