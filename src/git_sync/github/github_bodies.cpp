/*
 * Reads the JSON bodies GitHub answers with. The first two readers throw a readable error when the
 * body does not parse, while read_github_body gives null instead, for callers that can do without
 * it. The small accessors below then pick single members and treat a missing or wrongly typed one
 * as absent.
 */
#include "git_sync/github/github_bodies.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/json_node.h"
#include "git_sync/host/host_request.h"

namespace zelt::git_sync {

Json read_github_list(std::string_view body) {
  json::Node node;
  try {
    node = json::parse_strict(body);
  } catch (const json::ParseError& e) {
    throw AppError::other(fmt::format("GitHub answered unreadably: {}", e.what()));
  }
  // Valid JSON of another kind, such as an object, is refused here while the node still has the
  // position the message quotes.
  if (!node.is_array())
    throw AppError::other(fmt::format("GitHub answered unreadably: invalid type: {}, expected a sequence at line {} "
                                      "column {}",
                                      json::describe_found(node), node.end.line, node.end.column));
  return json::to_json(node);
}

Json read_github_json(std::string_view body) {
  try {
    return json::to_json(json::parse_strict(body));
  } catch (const json::ParseError& e) {
    throw AppError::other(fmt::format("GitHub answered unreadably: {}", e.what()));
  }
}

Json read_github_body(std::string_view body) {
  try {
    return json::to_json(json::parse_strict(body));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::optional<std::string> error_body_message(const Json& value) { return github_text(value, "message"); }

std::optional<std::uint64_t> github_id(const Json& object, std::string_view name) {
  return body_non_negative_integer(body_member(object, name));
}

bool is_expired_invitation(const Json& element) {
  const Json* expired = body_member(element, "expired");
  // Only a literal true counts: a missing member, null or the text "true" all mean not expired.
  return expired && expired->is_boolean() && expired->get<bool>();
}

std::optional<std::string> github_text(const Json& object, std::string_view name) {
  const Json* member = body_member(object, name);
  // The type is checked first because get would throw on a number or null.
  if (!member || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

}  // namespace zelt::git_sync
