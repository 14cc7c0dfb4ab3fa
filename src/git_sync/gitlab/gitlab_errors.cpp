/*
 * Reads GitLab's answers in two stages: read_gitlab_body parses the text, and the other functions
 * pick an explanation out of the result. They take any JSON value, so a caller can pass null for a
 * body that did not parse and still get "unknown error".
 */
#include "git_sync/gitlab/gitlab_errors.h"

#include <algorithm>
#include <vector>

#include "core/json_node.h"

namespace zelt::git_sync {

namespace {

std::string entry_value(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (!value.is_array()) return dump_compact(value);
  std::string out;
  for (const auto& item : value) {
    // Items that are not texts are left out, so a list without texts gives an empty value.
    if (!item.is_string()) continue;
    if (!out.empty()) out += ", ";
    out += item.get<std::string>();
  }
  return out;
}

}  // namespace

std::string gitlab_error_message(const Json& body) {
  if (!body.is_object()) return "unknown error";
  if (auto message = body.find("message"); message != body.end()) {
    if (message->is_string()) return message->get<std::string>();
    if (message->is_object()) {
      // The pointers refer into `body`, which outlives this list. For example, {"path": "is bad",
      // "name": ["is taken", "is short"]} gives "name is taken, is short; path is bad".
      std::vector<std::pair<std::string, const Json*>> entries;
      for (auto it = message->begin(); it != message->end(); ++it) entries.emplace_back(it.key(), &it.value());
      std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::string out;
      for (const auto& [key, value] : entries) {
        if (!out.empty()) out += "; ";
        out += key + " " + entry_value(*value);
      }
      return out;
    }
  }
  if (auto error = body.find("error"); error != body.end() && error->is_string()) return error->get<std::string>();
  return "unknown error";
}

bool is_insufficient_scope(const Json& body) {
  // "error" is looked at on its own first, because gitlab_error_message returns a usable "message"
  // without ever reading "error".
  if (body.is_object())
    if (auto error = body.find("error"); error != body.end() && error->is_string() && *error == "insufficient_scope")
      return true;
  return gitlab_error_message(body).find("insufficient_scope") != std::string::npos;
}

std::optional<Json> read_gitlab_body(std::string_view text) {
  try {
    return json::to_json(json::parse_strict(text));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zelt::git_sync
