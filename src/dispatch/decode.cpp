/*
 * Turns a name into its index and lists the same names for the description, both in array order.
 */
#include "dispatch/decode.h"

#include "dispatch/describe.h"

namespace zelt::decode {

std::size_t decode_variant(const Node& n, std::string_view enum_name, std::span<const std::string_view> names) {
  if (!n.is_string()) invalid_type(n, fmt::format("enum {}", enum_name));
  std::size_t index = 0;
  for (auto name : names) {
    if (name == n.text) return index;
    ++index;
  }
  // Reached only without an exact match; for the names a and b the list reads "`a`, `b`".
  std::string list;
  for (auto name : names) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", name);
  }
  throw DecodeError(fmt::format("unknown variant `{}`, expected one of {}", n.text, list), n.end);
}

Json describe_choice(std::span<const std::string_view> names) {
  Json of = Json::array();
  for (auto name : names) of.push_back(std::string(name));
  return {{"kind", "choice"}, {"of", std::move(of)}};
}

}  // namespace zelt::decode
