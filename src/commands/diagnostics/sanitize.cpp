#include "commands/diagnostics/sanitize.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "core/redact.h"

namespace zelt {

namespace {

// Member names whose texts are status words, never user content.
constexpr std::array<std::string_view, 9> kKeptTextNames = {"kind",  "mode",  "status", "error", "group",
                                                            "table", "phase", "reason", "code"};
constexpr std::size_t kMaxKeptChars = 200;

bool is_kept_name(std::string_view name) {
  return std::find(kKeptTextNames.begin(), kKeptTextNames.end(), name) != kKeptTextNames.end();
}

// The first `n` Unicode characters of a UTF-8 text.
std::string first_chars(const std::string& text, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool starts_char = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_char && chars++ == n) return text.substr(0, i);
  }
  return text;
}

bool is_scalar(const Json& v) { return v.is_null() || v.is_boolean() || v.is_number(); }

// An object worth keeping as an object: empty, or holding a status word or structure.
bool keeps_shape(const Json& object) {
  if (object.empty()) return true;
  for (const auto& [name, value] : object.items())
    if (is_kept_name(name) || value.is_array() || value.is_object()) return true;
  return false;
}

Json sanitize_object(const Json& object) {
  std::vector<std::pair<std::string, const Json*>> members;
  for (const auto& [name, value] : object.items()) members.emplace_back(name, &value);
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // Written in ascending order of the given names: a replacement name that is
  // already taken goes to the later member.
  std::map<std::string, Json> out;
  for (const auto& [name, value_ptr] : members) {
    const Json& value = *value_ptr;
    if (is_scalar(value)) {
      out[name] = value;
    } else if (value.is_string()) {
      // Redacted before the cut: a key the cut splits would keep its first part.
      if (is_kept_name(name)) out[name] = first_chars(redact_secrets(value.get<std::string>()), kMaxKeptChars);
    } else if (value.is_array()) {
      out[name + "_count"] = value.size();
    } else if (keeps_shape(value)) {
      out[name] = sanitize_object(value);
    } else {
      out[name + "_count"] = value.size();
    }
  }
  Json result = Json::object();
  for (auto& [name, value] : out) result[name] = std::move(value);
  return result;
}

}  // namespace

Json sanitize_diagnostic_json(const Json& value) {
  if (value.is_string()) return nullptr;
  if (value.is_array()) return value.size();
  if (value.is_object()) return sanitize_object(value);
  return value;
}

}  // namespace zelt
