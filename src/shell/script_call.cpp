#include "shell/script_call.h"

#include <glib.h>

#include "core/utf8_text.h"

namespace zelt::shell {

namespace {

JSCValue* property(JSCValue* object, const char* name) { return jsc_value_object_get_property(object, name); }

// A string property as UTF-8; nothing when it is not a string.
std::optional<std::string> text_of(JSCValue* object, const char* name) {
  JSCValue* value = property(object, name);
  std::optional<std::string> out;
  if (jsc_value_is_string(value)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    out.emplace(data ? data : "", size);
    g_bytes_unref(bytes);
  }
  g_object_unref(value);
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

}  // namespace

std::optional<ScriptCall> read_script_call(JSCValue* message) {
  if (!message || !jsc_value_is_object(message)) return std::nullopt;
  auto token = text_of(message, "token");
  if (!token) return std::nullopt;
  auto text = text_of(message, "call");
  if (!text) return std::nullopt;
  auto end = text->find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string head = text->substr(0, end);
  PageCall call;
  Json parsed = Json::parse(head, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("id") || !parsed["cmd"].is_string()) return std::nullopt;
  call.name = parsed["cmd"].get<std::string>();
  auto raw = parsed.find("raw");
  call.raw = raw != parsed.end() && raw->is_boolean() && raw->get<bool>();
  std::string_view rest = std::string_view(*text).substr(end + 1);
  call.body = call.raw ? bytes_of(rest) : std::string(rest);
  if (parsed.contains("headers") && parsed["headers"].is_object())
    for (const auto& [name, value] : parsed["headers"].items())
      if (value.is_string()) call.headers[ascii_lower(name)] = value.get<std::string>();
  return ScriptCall{std::move(*token), parsed["id"], std::move(call)};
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

}  // namespace zelt::shell
