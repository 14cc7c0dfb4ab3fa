#include "shell/script_call.h"

#include <glib.h>

#include "core/utf8_text.h"
#include "shell/bridge_script.h"

namespace zelt::shell {

namespace {

// The message's text as UTF-8; nothing when it is not a string.
std::optional<std::string> text_of(JSCValue* value) {
  if (!value || !jsc_value_is_string(value)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data ? data : "", size);
  g_bytes_unref(bytes);
  return out;
}

// The bytes that characters U+0000 to U+00FF stand for, from their UTF-8.
std::string bytes_of(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xC0 && i + 1 < utf8.size()) out += static_cast<char>(((c & 0x1F) << 6) | (utf8[++i] & 0x3F));
    else out += static_cast<char>(c);
  }
  return out;
}

// A call's head line: its id, name, headers and whether raw bytes follow.
std::optional<ScriptCall> read_head(std::string_view line) {
  Json parsed = Json::parse(line, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("id") || !parsed["cmd"].is_string()) return std::nullopt;
  ScriptCall out{parsed["id"], {}};
  out.call.name = parsed["cmd"].get<std::string>();
  auto raw = parsed.find("raw");
  out.call.raw = raw != parsed.end() && raw->is_boolean() && raw->get<bool>();
  if (parsed.contains("headers") && parsed["headers"].is_object())
    for (const auto& [name, value] : parsed["headers"].items())
      if (value.is_string()) out.call.headers[ascii_lower(name)] = value.get<std::string>();
  return out;
}

// The next line from `at` (moved past it and its line break).
std::optional<std::string_view> next_line(std::string_view text, std::size_t& at) {
  if (at > text.size()) return std::nullopt;
  auto end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(at, end - at);
  at = end + 1;
  return line;
}

}  // namespace

std::optional<ScriptCalls> read_script_calls(JSCValue* message) {
  auto text = text_of(message);
  if (!text || text->size() < kTokenLength) return std::nullopt;
  ScriptCalls out{text->substr(0, kTokenLength), {}};
  std::string_view calls = std::string_view(*text).substr(kTokenLength);
  std::size_t at = 0;
  while (auto head_line = next_line(calls, at)) {
    auto head = read_head(*head_line);
    if (!head) return std::nullopt;
    if (head->call.raw) {
      // Raw bytes are the rest of the text, line breaks and all, and come alone.
      if (!out.calls.empty() || at > calls.size()) return std::nullopt;
      head->call.body = bytes_of(calls.substr(at));
      out.calls.push_back(std::move(*head));
      return out;
    }
    auto body = next_line(calls, at);
    if (!body) return std::nullopt;
    head->call.body = std::string(*body);
    out.calls.push_back(std::move(*head));
  }
  if (out.calls.empty()) return std::nullopt;
  return out;
}

std::string answer_text(const Json& id, Answer answer) {
  Json out = Json::array();
  out.push_back(id);
  out.push_back(answer.ok);
  out.push_back(std::move(answer.value));
  // One-byte characters only: the engine then keeps the text, and its copies
  // on the way to the page, at half the size of the two-byte form.
  return dump_ascii(out);
}

std::string answers_text(const std::vector<std::string>& answers) {
  std::string out = "[";
  for (const auto& a : answers) {
    if (out.size() > 1) out += ',';
    out += a;
  }
  out += ']';
  return out;
}

}  // namespace zelt::shell
